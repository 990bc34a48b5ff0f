/*
 * Sets a device's connection class and colour format by asking the vendor drivers in turn.
 * DeviceDetectConnection runs NVIDIA's Mosaic query first, then AMD's connector, then the system's
 * WMI connection data. The AMD and WMI steps add a class only while the device has none, so the
 * earliest source that sets one wins. DeviceColorFormat takes the first non-zero answer of NVIDIA,
 * Intel and AMD.
 */
#include "vendor_queries.h"

#include "amd_display.h"
#include "intel_display.h"
#include "nvidia_control.h"

using namespace edid::platform;

namespace {

bool hasConnectionClass(const DetectedDevice& device)
{
    // True when any bit of the connection-class mask is set.
    return device.info.flags & DeviceFlagConnectionClass;
}

std::optional<uint32_t> videoOutputTechnology(GpuVendorDriver& driver, const std::wstring& devUid)
{
    const std::optional<std::vector<WmiMonitorConnection>> connections = driver.wmiMonitorConnections();
    // An empty devUid would be found in every instance name, since find of an empty string matches
    // at 0, so it yields no answer.
    if (!connections || devUid.empty())
        return std::nullopt;
    for (const WmiMonitorConnection& connection : *connections) {
        // The first entry whose instance name contains the uid and whose technology is non-zero
        // answers; a zero technology is skipped so that a later entry can still match.
        if (!connection.instanceName.empty() && connection.instanceName.find(devUid) != std::wstring::npos &&
            connection.videoOutputTechnology)
            return connection.videoOutputTechnology;
    }
    return std::nullopt;
}

} // namespace

void DeviceQueryWmiConnection(DetectedDevice* device)
{
    if (!device || hasConnectionClass(*device))
        return;
    const std::shared_ptr<VendorSession> session = vendorSession();
    GpuVendorDriver& driver = *session->driver;
    // The WMI query needs COM; on a negative result nothing is queried, and the uninitialize below
    // runs only after a successful initialize.
    if (driver.comInitialize() < 0)
        return;
    const std::optional<uint32_t> technology = videoOutputTechnology(driver, device->devUid);
    driver.comUninitialize();
    // Any other technology, or no answer, leaves the flags as they were.
    if (technology == videoOutputHdmi)
        device->info.flags |= DeviceFlagHdmiFromWindows;
    else if (technology == videoOutputDisplayPort)
        device->info.flags |= DeviceFlagDisplayPort;
}

int32_t DeviceColorFormat(DetectedDevice* device, bool query)
{
    // 0 means the vendor gave no answer, so the next vendor is asked.
    if (const int32_t nvidia = DeviceColorFormatNvidia(device, query))
        return nvidia;
    if (const int32_t intel = DeviceColorFormatIntel(device, query))
        return intel;
    return DeviceColorFormatAmd(device, query);
}

void DeviceDetectConnection(DetectedDevice* device)
{
    if (!device)
        return;
    DeviceQueryNvidiaMosaic(device);
    edid::platform::AdlDisplayInfo display;
    // AMD is asked only when the NVIDIA step left no class.
    if (!hasConnectionClass(*device) && DeviceFindAdlDisplay(device, display))
        device->info.flags |= AdlConnectionClass(display.connectorType);
    DeviceQueryWmiConnection(device);
}
