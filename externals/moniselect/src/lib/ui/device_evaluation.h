#pragma once
// The verdicts of a device row's evaluation and the tables they come from.

#include <cstdint>

// Whether a mode is usable (modeState).
enum DeviceModeState : int32_t {
    ModeStateUsable = 0,
    ModeStateUnsupported = 1,
    ModeStateNeedsCustomTiming = 2,
    ModeStateLimitedRange = 5,
    ModeStateQuadroMosaic = 6,
};

// Whether the connection carries the mode (connectionState).
enum DeviceConnectionState : int32_t {
    ConnectionStateCarries = 0,
    ConnectionStateNotOffered = 1,
    ConnectionStateLowerRateOnly = 2,
    ConnectionStateClassCannot = 3,
};

// Whether the screen is set up for the device (screenState).
enum DeviceScreenState : int32_t {
    ScreenStateGood = 0,
    ScreenStateNoDeviceMode = 1,
    ScreenStateRateDiffers = 2,
    ScreenStateDialogOnDevice = 3,
    ScreenStateScaled = 4,
    ScreenStateMirrored = 5,
    ScreenStateMosaic = 6,
};

// The connection class of a device's flags: the first of VGA (1), DVI (2),
// HDMI (3), HDMI as Windows reports it (4), DisplayPort (5); 0 for none.
int32_t ConnectionClassOf(uint16_t flags);

// "VGA", "DVI", "HDMI", "HDMI (negotiated)", "DisplayPort"; "Unknown" for 0
// and anything else.
const wchar_t* ConnectionClassName(int32_t connectionClass);

// The bit of DeviceMode::adapters that the class needs; 0 for the classes
// that every mode counts as supporting (unknown, HDMI from Windows).
uint8_t ConnectionClassModeBit(int32_t connectionClass);

// The status icons of the verdicts.
inline const char* const StatusGoodIcon = "status_good";
inline const char* const StatusWarnIcon = "status_warn";

// The full error icon for the leading problem, the dimmed one for another.
inline const char* ErrorIcon(bool leading)
{
    return leading ? "status_error" : "status_error_low";
}

// The leading problem: 1 for an unusable mode, else 2 for a connection
// problem, else 0.
int32_t OverallState(int32_t modeState, int32_t connectionState);
