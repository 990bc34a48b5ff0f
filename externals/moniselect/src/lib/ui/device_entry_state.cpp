// The row's verdict on a mode of its device: can the device show it, does
// the connection carry it, and is the screen set up for it. It only reads:
// the mode is tested, never set.

#include "device_entry.h"

#include "device_evaluation.h"

#include "edid_device_library/nvidia_control.h"

#include <cmath>

namespace {

// Bounds-checked access: null for a missing mode array or any index outside 0..modeCount-1, so
// callers can pass the -1 that FindDesktopMode returns.
const DeviceMode* ModeAt(const DeviceInfo& info, int32_t index)
{
    if (!info.modes || index < 0 || index >= info.modeCount)
        return nullptr;
    return &info.modes[index];
}

// Some mode tiles the desktop exactly (a Mosaic of equal screens would).
bool SomeModeTilesDesktop(const DeviceInfo& info)
{
    // The desktop must be an n-by-n grid of the mode: a 7680x4320 desktop over a 3840x2160 mode
    // divides to 2 and 2 and tiles; 7680x2160 gives 2 and 1 and does not. Modes with a zero side
    // are skipped so nothing divides by zero.
    for (int32_t i = 0; i < info.modeCount; ++i) {
        const DeviceMode& mode = info.modes[i];
        if (mode.width == 0 || mode.height == 0)
            continue;
        if (info.width % mode.width == 0 && info.height % mode.height == 0 &&
            info.width / mode.width == info.height / mode.height)
            return true;
    }
    return false;
}

// Done, NotOffered and HalfRateOnly all count as usable modes; the connection verdict is what
// tells them apart.
int32_t ModeStateOf(ModeSetResult result)
{
    switch (result) {
    case ModeSetDone:
    case ModeSetNotOffered:
    case ModeSetHalfRateOnly:
        return ModeStateUsable;
    case ModeSetCustomTimingUnavailable:
        return ModeStateNeedsCustomTiming;
    default:
        return ModeStateUnsupported;
    }
}

// The class check wins over the test result: a mode lacking the connection's adapter bit is
// ClassCannot whatever the test said. Otherwise Done, SizeNotOffered and CustomTimingUnavailable
// count as carried, NotOffered stays NotOffered, and every other result becomes LowerRateOnly.
int32_t ConnectionStateOf(ModeSetResult result, bool unsupported)
{
    if (unsupported)
        return ConnectionStateClassCannot;
    if (result == ModeSetDone || result == ModeSetSizeNotOffered || result == ModeSetCustomTimingUnavailable)
        return ConnectionStateCarries;
    return result == ModeSetNotOffered ? ConnectionStateNotOffered : ConnectionStateLowerRateOnly;
}

} // namespace

void DeviceEntry::EvaluateState(int32_t modeIndex, bool forConfiguration, int32_t& modeState, int32_t& connectionState,
                                int32_t& screenState, int32_t& overall, int32_t& connectionClass)
{
    const DeviceInfo& info = m_device.info;
    // The defaults are the all-good verdicts, which the early returns keep for rows without a
    // known model and, apart from the screen state, for Mosaic devices.
    overall = 0;
    screenState = ScreenStateGood;
    connectionClass = ConnectionClassOf(info.flags);
    modeState = ModeStateUsable;
    connectionState = ConnectionStateCarries;
    if (info.model == DeviceModelNone)
        return;
    if (info.flags & DeviceFlagMosaic) {
        screenState = ScreenStateMosaic;
        return;
    }

    // A negative index asks for the mode the desktop shows: the first mode of the desktop's size,
    // else the preferred one. Outside configuration the screen state records which of the two was
    // found.
    int32_t chosen = modeIndex;
    if (modeIndex < 0) {
        chosen = FindDesktopMode();
        const bool desktopIsAMode = chosen >= 0;
        if (!desktopIsAMode)
            chosen = GetPreferredMode();
        if (!forConfiguration)
            screenState = desktopIsAMode ? ScreenStateRateDiffers : ScreenStateNoDeviceMode;
    } else if (const DeviceMode* mode = ModeAt(info, modeIndex)) {
        // Rates are compared rounded: 59.94 and 60.0 both give 60 and count as equal, while 50
        // against 60 sets RateDiffers.
        if (mode->width == info.width && mode->height == info.height &&
            std::lroundf(mode->refreshRate) != std::lroundf(info.refreshRate))
            screenState = ScreenStateRateDiffers;
    }

    // Only a test: TestMode passes ModeSetHowTest, and being virtual it lets tests answer instead
    // of the machine.
    const ModeSetResult result = TestMode(chosen);
    modeState = ModeStateOf(result);
    // An unsupported mode is reported as QuadroMosaic when the device has no rows or cols set,
    // some mode tiles the desktop and HasQuadroGpu answers yes; OverallState still treats it as an
    // unusable mode.
    if (modeState == ModeStateUnsupported && info.rows == 0 && info.cols == 0 && SomeModeTilesDesktop(info) &&
        HasQuadroGpu())
        modeState = ModeStateQuadroMosaic;

    const int32_t current = GetCurrentModeIndex();
    // LimitedRange applies only when the chosen mode is the current one. An unusable or
    // custom-timing mode on a mirrored device is instead taken as usable, with the screen marked
    // mirrored.
    if (modeState == ModeStateUsable && chosen == current && (info.flags & DeviceFlagColorFormatWrong)) {
        modeState = ModeStateLimitedRange;
    } else if ((modeState == ModeStateUnsupported || modeState == ModeStateNeedsCustomTiming) && info.mirror) {
        modeState = ModeStateUsable;
        screenState = ScreenStateMirrored;
    }

    // Without the mode there is nothing the connection could carry.
    const DeviceMode* mode = ModeAt(info, chosen);
    // The needed bit is 0 for no class and for HDMI as Windows reports it, so those classes never
    // fail this check.
    const uint8_t needed = ConnectionClassModeBit(connectionClass);
    const bool unsupported = needed != 0 && (!mode || !(mode->adapters & needed));
    connectionState = ConnectionStateOf(result, unsupported);

    // Each screen check runs only while the state is still good, so the earlier verdict wins:
    // mode-based states first, then the dialog's centre lying on the device, then scaling.
    if (screenState == ScreenStateGood) {
        const wxPoint centre = CentreOnScreen();
        if (wxRect(info.x, info.y, info.width, info.height).Contains(centre))
            screenState = ScreenStateDialogOnDevice;
    }
    // Scaled needs both pixel sizes known (non-zero) and both the width and the height differing
    // from them.
    if (screenState == ScreenStateGood && info.pixelsX != 0 && info.pixelsY != 0 && info.width != info.pixelsX &&
        info.height != info.pixelsY)
        screenState = ScreenStateScaled;
    overall = OverallState(modeState, connectionState);
}

int32_t DeviceEntry::FindDesktopMode() const
{
    const DeviceInfo& info = m_device.info;
    for (int32_t i = 0; i < info.modeCount && info.modes; ++i) {
        if (info.modes[i].width == info.width && info.modes[i].height == info.height)
            return i;
    }
    return -1;
}

int32_t DeviceEntry::GetCurrentModeIndex() const
{
    // A negative currentMode falls back to the first mode of the desktop's size, which may itself
    // be -1.
    return m_device.info.currentMode >= 0 ? m_device.info.currentMode : FindDesktopMode();
}

int32_t DeviceEntry::GetPreferredMode() const
{
    const DeviceInfo& info = m_device.info;
    for (int32_t i = 0; i < info.modeCount && info.modes; ++i) {
        if (info.modes[i].flags & DeviceModePreferred)
            return i;
    }
    // Returns 0 when no mode is flagged, even if the mode list is empty.
    return 0;
}

ModeSetResult DeviceEntry::TestMode(int32_t modeIndex)
{
    return DeviceSetMode(&m_device, modeIndex, ModeSetHowTest, 0);
}

bool DeviceEntry::HasQuadroGpu()
{
    return NvidiaHasQuadroGpu();
}

wxPoint DeviceEntry::CentreOnScreen() const
{
    // The client centre on screen: a client area of 800x100 whose corner is at screen (10,20)
    // gives (410,70).
    const wxSize client = GetClientSize();
    return ClientToScreen(wxPoint(0, 0)) + wxPoint(client.x / 2, client.y / 2);
}
