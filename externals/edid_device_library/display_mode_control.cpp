#include "display_mode_control.h"

#include "platform/active_display_system.h"

bool DeviceReapplyMode(DetectedDevice* device)
{
    if (!device)
        return false;
    const std::shared_ptr<edid::platform::DisplaySystem> displays = edid::platform::activeDisplaySystem();
    const std::optional<edid::platform::DisplayMode> current = displays->currentMode(device->gpuName);
    return current && displays->setMode(device->gpuName, *current);
}
