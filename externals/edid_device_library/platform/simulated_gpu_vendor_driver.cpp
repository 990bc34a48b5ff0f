/*
 * Holds the shared machinery of the simulated vendor drivers: it turns the simulated display state
 * into per-vendor display lists, looks up optional per-monitor vendor descriptions, derives
 * display ids, and answers the COM and WMI calls. The constructor seeds the mutable per-monitor
 * colour settings from the description. The NVIDIA, AMD and Intel calls then read and change those
 * settings under mutex_. Display lists are rebuilt from the display system's state on each call,
 * so positions and derived ids always follow the state as it is at that moment.
 */
#include "simulated_gpu_vendor_driver.h"

#include <algorithm>

namespace edid::platform {
namespace {

// These bases are used when a description gives no display id. The id is the base plus the output
// index, e.g. NVIDIA output 3 gets 0x1003 and Intel output 3 gets 0x2003.
constexpr uint32_t firstNvidiaDisplayId = 0x1000;
constexpr uint32_t firstIntelDisplayId = 0x2000;

// Returns the first entry whose monitor matches, so later duplicates are ignored. The pointer
// stays valid because the entries live in the const vendor_ copy.
template <typename Entry>
const Entry* describedFor(const std::vector<Entry>& entries, const std::wstring& monitor)
{
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.monitor == monitor; });
    return found == entries.end() ? nullptr : &*found;
}

} // namespace


SimulatedGpuVendorDriver::SimulatedGpuVendorDriver(std::shared_ptr<SimulatedDisplaySystem> displays)
    : displays_(std::move(displays))
    , faults_(displays_->faults())
    , log_(displays_->callLog())
    , vendor_(displays_->vendorDescription())
{
    // Each map starts from the described values. For a monitor described twice, the later entry's
    // value wins.
    for (const SimNvidiaDisplay& d : vendor_.nvidia)
        nvLimitedRange_[d.monitor] = d.limitedRange;
    for (const SimAmdDisplay& d : vendor_.amd)
        amdLimitedRange_[d.monitor] = d.limitedRange;
    for (const SimIntelDisplay& d : vendor_.intel)
        intelColorSetting_[d.monitor] = d.colorSetting;
}

std::vector<std::pair<uint32_t, NvCustomDisplay>> SimulatedGpuVendorDriver::triedCustomDisplays() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so the caller never sees the list while a try is
    // appending to it.
    return nvTried_;
}

void SimulatedGpuVendorDriver::note(const std::string& call) const
{
    log_->add(call);
}

const SimDriver* SimulatedGpuVendorDriver::driverOf(const std::wstring& adapter) const
{
    // The first driver listed for the adapter name is the one used.
    for (const SimDriver& d : vendor_.drivers) {
        if (d.adapter == adapter)
            return &d;
    }
    return nullptr;
}

bool SimulatedGpuVendorDriver::hasDriver(GpuVendor vendor) const
{
    return std::any_of(vendor_.drivers.begin(), vendor_.drivers.end(),
                       [&](const SimDriver& d) { return d.vendor == vendor; });
}

std::vector<SimulatedGpuVendorDriver::Display> SimulatedGpuVendorDriver::displaysOf(const DisplayState& state,
                                                                                   GpuVendor vendor) const
{
    std::vector<Display> displays;
    for (size_t o = 0; o < state.outputs.size(); ++o) {
        const OutputState& output = state.outputs[o];
        const SimDriver* driver = driverOf(output.adapter);
        // Outputs without a monitor, without a driver, or with another vendor's driver are
        // skipped.
        if (!output.monitor || !driver || driver->vendor != vendor)
            continue;
        // Every state adapter carrying the output's adapter name adds an entry, so a duplicated
        // adapter name gives duplicate entries, and an adapter name missing from the state gives
        // none.
        for (size_t a = 0; a < state.adapters.size(); ++a) {
            if (state.adapters[a].name == output.adapter)
                displays.push_back(Display{o, a, output.monitor->id});
        }
    }
    return displays;
}

const SimNvidiaDisplay* SimulatedGpuVendorDriver::nvDescription(const std::wstring& monitor) const
{
    return describedFor(vendor_.nvidia, monitor);
}

const SimAmdDisplay* SimulatedGpuVendorDriver::amdDescription(const std::wstring& monitor) const
{
    return describedFor(vendor_.amd, monitor);
}

const SimIntelDisplay* SimulatedGpuVendorDriver::intelDescription(const std::wstring& monitor) const
{
    return describedFor(vendor_.intel, monitor);
}

int32_t SimulatedGpuVendorDriver::nvDisplayIdOf(const Display& display) const
{
    const SimNvidiaDisplay* described = nvDescription(display.monitor);
    // A display id from the description takes precedence over the derived one. The value is
    // returned as int32_t and callers cast it back to uint32_t.
    return int32_t(described && described->displayId ? *described->displayId
                                                      : firstNvidiaDisplayId + uint32_t(display.output));
}

const SimulatedGpuVendorDriver::Display* SimulatedGpuVendorDriver::nvDisplayWithId(const std::vector<Display>& displays,
                                                                                 uint32_t displayId) const
{
    // When two displays share an id, the earlier one in the list wins.
    for (const Display& d : displays) {
        if (uint32_t(nvDisplayIdOf(d)) == displayId)
            return &d;
    }
    return nullptr;
}

uint32_t SimulatedGpuVendorDriver::intelDisplayIdOf(const Display& display) const
{
    const SimIntelDisplay* described = intelDescription(display.monitor);
    return described && described->displayId ? *described->displayId : firstIntelDisplayId + uint32_t(display.output);
}

int32_t SimulatedGpuVendorDriver::comInitialize()
{
    note("comInitialize");
    return faults_->fails("com") ? comFail : comOk;
}

void SimulatedGpuVendorDriver::comUninitialize()
{
    note("comUninitialize");
}

std::optional<std::vector<WmiMonitorConnection>> SimulatedGpuVendorDriver::wmiMonitorConnections()
{
    note("wmiMonitorConnections");
    // The "wmi" fault fails the whole query with nullopt, which differs from the empty list
    // returned when no output has a monitor.
    if (faults_->fails("wmi"))
        return std::nullopt;
    const DisplayState state = displays_->state();
    std::vector<WmiMonitorConnection> connections;
    for (const OutputState& output : state.outputs) {
        if (!output.monitor)
            continue;
        // A temporary Monitor carrying only the id and EDID is all that the instance name is built
        // from.
        Monitor monitor;
        monitor.id = output.monitor->id;
        monitor.edid = output.monitor->edid;
        // A described connection technology overrides the one derived from the output's connector.
        const SimWmiConnection* described = describedFor(vendor_.wmi, monitor.id);
        connections.push_back(WmiMonitorConnection{
            monitorInstanceName(monitor), described ? described->technology : videoOutputTechnologyOf(output.connector)});
    }
    return connections;
}

} // namespace edid::platform
