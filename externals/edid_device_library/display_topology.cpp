// Giving a device's monitor a display source of its own.

#include "detection_pass.h"
#include "display_mode_control.h"
#include "platform/active_display_system.h"

#include <algorithm>

using namespace edid::platform;

namespace {

using SourceNames = std::vector<std::wstring>;

bool contains(const SourceNames& sources, const std::wstring& source)
{
    return std::find(sources.begin(), sources.end(), source) != sources.end();
}

// The monitor's active path when no other output is on its source.
const DisplayPath* ownActivePath(const std::vector<DisplayPath>& paths, const std::wstring& monitor)
{
    for (const DisplayPath& path : paths) {
        if (!path.active || path.monitor != monitor)
            continue;
        const bool shared = std::any_of(paths.begin(), paths.end(), [&](const DisplayPath& other) {
            return other.active && other.output != path.output && other.source == path.source;
        });
        return shared ? nullptr : &path;
    }
    return nullptr;
}

// Makes the monitor's first path to a source not in `used` its only active
// one and adds that source to `used`; null, with all its paths off, when
// every source is used.
DisplayPath* claimFreeSource(std::vector<DisplayPath>& paths, const std::wstring& monitor, SourceNames& used)
{
    DisplayPath* claimed = nullptr;
    for (DisplayPath& path : paths) {
        if (path.monitor != monitor)
            continue;
        path.active = !claimed && !contains(used, path.source);
        if (path.active) {
            claimed = &path;
            used.push_back(path.source);
        }
    }
    return claimed;
}

void follow(DetectedDevice& device, const DisplayPath& path)
{
    device.gpuName = path.output;
    device.devName = DeviceBuildDevName(path.output, path.monitor);
}

} // namespace

bool DeviceSetTopology(DetectedDevice* device)
{
    if (!device || device->devUid.empty())
        return false;
    const std::shared_ptr<DisplaySystem> displays = activeDisplaySystem();
    std::vector<DisplayPath> paths = displays->paths();
    if (const DisplayPath* own = ownActivePath(paths, device->devUid)) {
        follow(*device, *own);
        return true;
    }
    SourceNames used;
    for (const DisplayPath& path : paths) {
        if (path.active && !contains(used, path.source))
            used.push_back(path.source);
    }
    while (const DisplayPath* claimed = claimFreeSource(paths, device->devUid, used)) {
        if (displays->applyPaths(paths)) {
            follow(*device, *claimed);
            return true;
        }
    }
    return false;
}
