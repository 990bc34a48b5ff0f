// The simulated AMD display library: one ADL adapter per output of the AMD
// adapters, each with the display of its monitor.

#include "simulated_gpu_vendor_driver.h"

#include "edid.h"
#include "latin1.h"

#include <algorithm>

namespace edid::platform {
namespace {

// The single context that adlCreate hands out. Every call here that takes a context, except
// adlDestroy, answers -1 for any other value.
constexpr AdlContext simulatedContext = 1;

// Asks for a name only when the EDID holds at least one full block, so a missing or short EDID is
// never read.
std::string monitorName(const std::vector<uint8_t>& edid)
{
    std::string name;
    if (edid.size() >= EdidBlockSize)
        EdidGetMonitorName(edid.data(), name);
    return name;
}

} // namespace

bool SimulatedGpuVendorDriver::adlLoadModule(const std::string& name)
{
    note("adlLoadModule " + name);
    // hasDriver reads only the const vendor description, so it can run before the lock is taken.
    const bool present = hasDriver(GpuVendor::amd);
    std::lock_guard<std::mutex> lock(mutex_);
    // The module loads only when the machine has an AMD driver and the requested name equals the
    // described library exactly. A failed load also clears an earlier successful one.
    adlModuleLoaded_ = present && name == vendor_.adl.library;
    return adlModuleLoaded_;
}

bool SimulatedGpuVendorDriver::adlHasEntryPoint(const std::string& name)
{
    const std::vector<std::string>& missing = vendor_.adl.missingEntryPoints;
    std::lock_guard<std::mutex> lock(mutex_);
    // An entry point exists only while the module is loaded and its name is not on the
    // description's missing list.
    return adlModuleLoaded_ && std::find(missing.begin(), missing.end(), name) == missing.end();
}

void SimulatedGpuVendorDriver::adlFreeModule()
{
    note("adlFreeModule");
    std::lock_guard<std::mutex> lock(mutex_);
    adlModuleLoaded_ = false;
}

int32_t SimulatedGpuVendorDriver::adlCreate(int32_t, int32_t, AdlContext& context)
{
    note("adlCreate");
    // The "adl-create" fault makes creation fail and leaves the caller's context untouched.
    if (faults_->fails("adl-create"))
        return -1;
    context = simulatedContext;
    return 0;
}

int32_t SimulatedGpuVendorDriver::adlDestroy(AdlContext)
{
    note("adlDestroy");
    return 0;
}

int32_t SimulatedGpuVendorDriver::adlAdapterCount(AdlContext context, int32_t& count)
{
    note("adlAdapterCount");
    if (context != simulatedContext)
        return -1;
    // One ADL adapter per entry of the AMD display list, not one per adapter in the state.
    count = int32_t(displaysOf(displays_->state(), GpuVendor::amd).size());
    return 0;
}

int32_t SimulatedGpuVendorDriver::adlAdapterInfo(AdlContext context, std::vector<AdlAdapterInfo>& adapters)
{
    note("adlAdapterInfo");
    if (context != simulatedContext)
        return -1;
    // One snapshot of the state serves both the list and the output names, so both come from the
    // same moment.
    const DisplayState state = displays_->state();
    adapters.clear();
    for (const Display& d : displaysOf(state, GpuVendor::amd))
        adapters.push_back(AdlAdapterInfo{int32_t(adapters.size()), wide_to_latin1_low_bytes(state.outputs[d.output].name)});
    return 0;
}

int32_t SimulatedGpuVendorDriver::adlDisplayInfo(AdlContext context, int32_t adapterIndex,
                                                 std::vector<AdlDisplayInfo>& displays, int32_t)
{
    note("adlDisplayInfo " + std::to_string(adapterIndex));
    const DisplayState state = displays_->state();
    const std::vector<Display> amd = displaysOf(state, GpuVendor::amd);
    // The AMD list is rebuilt on every call, so an index from an earlier adlAdapterInfo names a
    // different display if the state has changed since.
    if (context != simulatedContext || adapterIndex < 0 || size_t(adapterIndex) >= amd.size())
        return -1;
    const Display& d = amd[size_t(adapterIndex)];
    const OutputState& output = state.outputs[d.output];
    // An optional description overrides the connector type and the connected and mapped flags.
    // Without one, the display counts as connected and mapped, with the connector type derived
    // from the output.
    const SimAmdDisplay* described = amdDescription(d.monitor);
    AdlDisplayInfo info;
    info.logicalDisplayIndex = 0;
    info.logicalAdapterIndex = adapterIndex;
    // The dereference holds because displaysOf lists only outputs that have a monitor.
    info.displayName = monitorName(output.monitor->edid);
    info.connectorType =
        described && described->connectorType ? *described->connectorType : adlConnectorTypeOf(output.connector);
    // The mask always marks both bits as meaningful. The value sets each bit unless a description
    // turns it off, e.g. described connected but not mapped gives only adlDisplayConnected.
    info.infoMask = adlDisplayConnected | adlDisplayMapped;
    info.infoValue = (!described || described->connected ? adlDisplayConnected : 0) |
                     (!described || described->mapped ? adlDisplayMapped : 0);
    // Every adapter reports exactly one display, with logical display index 0.
    displays.assign(1, info);
    return 0;
}

int32_t SimulatedGpuVendorDriver::adlGetPixelFormat(AdlContext context, int32_t adapterIndex, int32_t displayIndex,
                                                    int32_t& format)
{
    note("adlGetPixelFormat " + std::to_string(adapterIndex) + " " + std::to_string(displayIndex));
    const std::vector<Display> amd = displaysOf(displays_->state(), GpuVendor::amd);
    // Display index 0 is the only display an adapter has.
    if (context != simulatedContext || adapterIndex < 0 || size_t(adapterIndex) >= amd.size() || displayIndex != 0)
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] inserts false for a monitor with no setting, so such a monitor reads as full
    // range and gains an entry.
    format = amdLimitedRange_[amd[size_t(adapterIndex)].monitor] ? adlPixelFormatRgbLimitedRange
                                                                  : adlPixelFormatRgbFullRange;
    return 0;
}

int32_t SimulatedGpuVendorDriver::adlSetPixelFormat(AdlContext context, int32_t adapterIndex, int32_t displayIndex,
                                                    int32_t format)
{
    note("adlSetPixelFormat " + std::to_string(adapterIndex) + " " + std::to_string(displayIndex) + " " +
         std::to_string(format));
    const std::vector<Display> amd = displaysOf(displays_->state(), GpuVendor::amd);
    // Only the full-range and limited-range formats are accepted. Any other format returns -1
    // without changing the setting.
    if (context != simulatedContext || adapterIndex < 0 || size_t(adapterIndex) >= amd.size() || displayIndex != 0 ||
        (format != adlPixelFormatRgbFullRange && format != adlPixelFormatRgbLimitedRange))
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    // The setting is keyed by monitor id, so it stays with the monitor when adapter indexes shift.
    amdLimitedRange_[amd[size_t(adapterIndex)].monitor] = format == adlPixelFormatRgbLimitedRange;
    return 0;
}

} // namespace edid::platform
