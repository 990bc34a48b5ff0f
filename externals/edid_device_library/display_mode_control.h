#pragma once
// Display mode control of a detected device's output: tests or sets one of
// the device's modes, first giving the device's monitor a source of its own
// when it shares one (a clone), falls back to a custom timing where the
// driver does not offer a mode, and then forces the colour format the device
// needs. Changes last as long as the display server keeps them; nothing is
// stored, so callers run a new detection pass to see the new state.

#include "device_records.h"

// Result of DeviceSetMode and DeviceChangeDisplayMode.
enum ModeSetResult : int32_t {
    // Done, nothing to do, or (test only) the mode is offered.
    ModeSetDone = 0,
    // The change failed, or a needed custom timing was not set.
    ModeSetFailed = 1,
    // The index is outside the device's modes.
    ModeSetNoSuchMode = 2,
    // Not offered, in any case other than the two below.
    ModeSetNotOffered = 3,
    // Not offered, but the output offers it at half the rate; the mode is at
    // least 3840 x 2160 and the output has 3840 x 2160 at 30 Hz or more.
    ModeSetHalfRateOnly = 4,
    // The output offers the mode's size at neither the full nor the half
    // rate, and has no 3840 x 2160 mode at 30 Hz or more for a mode that large.
    ModeSetSizeNotOffered = 5,
    // Test only: the mode needs a custom timing that is not available.
    ModeSetCustomTimingUnavailable = 6,
};

// Bits of DeviceSetMode's flags; the other bits have no effect.
enum ModeSetFlags : int32_t {
    ModeSetKeepClones = 0x02, // leave a clone configuration as it is
};

// Gives the device its own source (else its mirror partner one), changes the
// mode unless the device is a member of an NVIDIA Mosaic, then forces the
// colour format. Neither a failed source change nor a failed colour format
// changes the result.
ModeSetResult DeviceSetMode(DetectedDevice* device, int32_t index, int32_t how, int32_t flags);

// The mode change alone: through the modes the output offers, else through a
// custom timing (for modes that need one, or with ModeSetHowSetOrCustom),
// else the output's unfiltered mode list says why the mode is not offered.
ModeSetResult DeviceChangeDisplayMode(DetectedDevice* device, int32_t index, int32_t how, int32_t flags);

// Gives the device's monitor a source that no other output uses and switches
// off its other paths; a monitor that already has a source of its own stays
// on it. When the change is refused the next free source is tried. On
// success the device's devName and gpuName name the path it is on now.
bool DeviceSetTopology(DetectedDevice* device);

// Applies the output's current mode again; false when it has none or the
// change fails.
bool DeviceReapplyMode(DetectedDevice* device);

// True on a desktop whose own display settings set the modes (a Wayland
// desktop, whose Xwayland only emulates them): no mode or path change is
// made there, and DeviceSetMode's changes fail.
bool DeviceModesSetByDesktop();
