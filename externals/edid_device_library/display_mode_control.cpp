/*
 * Tests or applies one of a detected device's listed modes through the active display system.
 * DeviceSetMode first moves the monitor onto a source of its own (or its mirror partner's). It
 * then calls DeviceChangeDisplayMode unless the device is in a Mosaic, and finally forces the
 * colour format. DeviceChangeDisplayMode looks for the mode among those the output offers,
 * matching size and whole-hertz rate. Failing that it tries NVIDIA and then Intel custom timings,
 * or explains the refusal from the unfiltered list through classifyNotOffered.
 */
#include "display_mode_control.h"

#include "intel_display.h"
#include "nvidia_control.h"
#include "platform/active_display_system.h"
#include "vendor_queries.h"

#include <cmath>

using namespace edid::platform;

namespace {

constexpr uint32_t largeWidth = 3840;
constexpr uint32_t largeHeight = 2160;
constexpr long largeMinimumRate = 30;

// Rates are compared in whole hertz. Every X mode has the screen's pixel
// depth, so no mode is passed over for its bits per pixel.
long wholeHertz(float rate)
{
    // lround rounds halves away from zero, so 59.94 and 60.0 both give 60, and 29.97 gives 30.
    return std::lround(rate);
}

const DeviceMode* modeAt(const DetectedDevice* device, int32_t index)
{
    if (!device || !device->info.modes || index < 0 || index >= device->info.modeCount)
        return nullptr;
    return &device->info.modes[index];
}

bool sizeChanges(const DeviceInfo& info, const DeviceMode& mode)
{
    // When pixelsX/pixelsY are set they are checked too. A mode that matches the desktop size
    // still counts as a change when the pixel size differs.
    return mode.width != info.width || mode.height != info.height ||
           (info.pixelsX != 0 && (mode.width != info.pixelsX || mode.height != info.pixelsY));
}

bool sameSize(const DisplayMode& entry, const DeviceMode& mode)
{
    return entry.width == mode.width && entry.height == mode.height;
}

const DisplayMode* offeredMode(const std::vector<DisplayMode>& offered, const DeviceMode& mode)
{
    for (const DisplayMode& entry : offered) {
        if (sameSize(entry, mode) && wholeHertz(entry.refreshRate) == wholeHertz(mode.refreshRate))
            return &entry;
    }
    return nullptr;
}

// Why the output's unfiltered list does not make the mode one it offers.
ModeSetResult classifyNotOffered(const std::vector<DisplayMode>& raw, const DeviceMode& mode)
{
    const long rate = wholeHertz(mode.refreshRate);
    bool found = false;
    bool halfRate = false;
    bool largeSeen = false;
    for (const DisplayMode& entry : raw) {
        const long entryRate = wholeHertz(entry.refreshRate);
        if (sameSize(entry, mode) && entryRate == rate) {
            found = true;
            break;
        }
        // Halving is integer division: a 60 Hz mode looks for 30 Hz, and a 59 Hz mode looks for 29
        // Hz.
        if (sameSize(entry, mode) && entryRate == rate / 2)
            halfRate = true;
        if (entry.width == largeWidth && entry.height == largeHeight && entryRate >= largeMinimumRate)
            largeSeen = true;
    }
    const bool large = mode.width >= largeWidth && mode.height >= largeHeight && largeSeen;
    // Example: a 3840 x 2160 mode at 60 Hz, with only 3840 x 2160 at 30 Hz listed, sets both
    // halfRate and largeSeen and gives ModeSetHalfRateOnly.
    if (halfRate && large)
        return ModeSetHalfRateOnly;
    if (!found && !halfRate && !large)
        return ModeSetSizeNotOffered;
    return ModeSetNotOffered;
}

} // namespace

ModeSetResult DeviceSetMode(DetectedDevice* device, int32_t index, int32_t how, int32_t flags)
{
    if (!modeAt(device, index))
        return ModeSetNoSuchMode;
    // The partner is the device whose information block the mirror is; the
    // handle's list may be another list by now, or be filled by a pass.
    if (!(flags & ModeSetKeepClones) && how != ModeSetHowTest && !DeviceSetTopology(device))
        DeviceSetTopology(DeviceOwningInfo(device->info.mirror));
    if (!(device->info.flags & DeviceFlagMosaic)) {
        const ModeSetResult result = DeviceChangeDisplayMode(device, index, how, flags);
        if (result != ModeSetDone)
            return result;
    }
    // The colour format is forced only on real changes, including Mosaic members whose mode itself
    // was left alone.
    if (how != ModeSetHowTest)
        DeviceColorFormat(device, false);
    return ModeSetDone;
}

ModeSetResult DeviceChangeDisplayMode(DetectedDevice* device, int32_t index, int32_t how, int32_t)
{
    const DeviceMode* found = modeAt(device, index);
    if (!found)
        return ModeSetNoSuchMode;
    const DeviceMode mode = *found;
    // A mode equal to the current size and whole-hertz rate returns at once, without asking the
    // display system.
    if (!sizeChanges(device->info, mode) && wholeHertz(device->info.refreshRate) == wholeHertz(mode.refreshRate))
        return ModeSetDone;

    const std::shared_ptr<DisplaySystem> displays = activeDisplaySystem();
    const std::vector<DisplayMode> offered = displays->modes(device->gpuName);
    if (const DisplayMode* target = offeredMode(offered, mode)) {
        if (how == ModeSetHowTest)
            return ModeSetDone;
        // A set passes the offered entry, not the device's mode. The applied rate is the system's
        // exact one, for example 59.94 Hz for a 60 Hz mode.
        return displays->setMode(device->gpuName, *target) ? ModeSetDone : ModeSetFailed;
    }
    // A custom timing is tried only for modes flagged as needing one, or when the caller allows
    // it. Success from either vendor is enough.
    if ((mode.flags & DeviceModeCustomTiming) || how == ModeSetHowSetOrCustom) {
        if (DeviceSetCustomResolutionNvidia(device, index, how) || DeviceSetCustomResolutionIntel(device, index, how))
            return ModeSetDone;
        return how == ModeSetHowTest ? ModeSetCustomTimingUnavailable : ModeSetFailed;
    }
    return classifyNotOffered(displays->rawModes(device->gpuName), mode);
}

bool DeviceReapplyMode(DetectedDevice* device)
{
    if (!device)
        return false;
    return activeDisplaySystem()->reapplyCurrentMode(device->gpuName);
}

bool DeviceModesSetByDesktop()
{
    return activeDisplaySystem()->modesSetByDesktop();
}
