// The simulated NVIDIA driver.

#include "simulated_gpu_vendor_driver.h"

#include "latin1.h"

#include <algorithm>

namespace edid::platform {

int32_t SimulatedGpuVendorDriver::nvInitialize()
{
    note("nvInitialize");
    // The fault is checked before driver presence, so "nvidia-initialize" gives nvError even on a
    // machine without an NVIDIA driver.
    if (faults_->fails("nvidia-initialize"))
        return nvError;
    const bool present = hasDriver(GpuVendor::nvidia);
    return present ? nvOk : nvLibraryNotFound;
}

int32_t SimulatedGpuVendorDriver::nvDisplayIdByName(const std::string& displayName, uint32_t& displayId)
{
    note("nvDisplayIdByName " + displayName);
    const DisplayState state = displays_->state();
    for (const Display& d : displaysOf(state, GpuVendor::nvidia)) {
        // Matches the output name narrowed to its low bytes against the given name. The first
        // match wins.
        if (wide_to_latin1_low_bytes(state.outputs[d.output].name) == displayName) {
            displayId = uint32_t(nvDisplayIdOf(d));
            return nvOk;
        }
    }
    return nvDeviceNotFound;
}

int32_t SimulatedGpuVendorDriver::nvColorControl(uint32_t displayId, NvColorData& data)
{
    note("nvColorControl " + std::to_string(displayId) + (data.command == 2 ? " set" : " get"));
    const DisplayState state = displays_->state();
    const std::vector<Display> displays = displaysOf(state, GpuVendor::nvidia);
    const Display* display = nvDisplayWithId(displays, displayId);
    // Only command 1 (get) and 2 (set) are served. An unknown display id, the "nvidia-color"
    // fault, or any other command gives nvError.
    if (!display || faults_->fails("nvidia-color") || (data.command != 1 && data.command != 2))
        return nvError;
    std::lock_guard<std::mutex> lock(mutex_);
    if (data.command == 2) {
        // Any nonzero dynamicRange is stored as limited range.
        nvLimitedRange_[display->monitor] = data.dynamicRange != 0;
        return nvOk;
    }
    // A get reports fixed format, colorimetry and bit-depth values. Only the dynamic range
    // reflects stored state, and operator[] stores false for a monitor with no setting.
    data.colorFormat = 0;
    data.colorimetry = 0;
    data.dynamicRange = nvLimitedRange_[display->monitor] ? 1 : 0;
    data.bitsPerColor = 2;
    return nvOk;
}

int32_t SimulatedGpuVendorDriver::nvEnumCustomDisplay(uint32_t displayId, uint32_t index, NvCustomDisplay& display)
{
    note("nvEnumCustomDisplay " + std::to_string(displayId) + " " + std::to_string(index));
    const DisplayState state = displays_->state();
    const std::vector<Display> displays = displaysOf(state, GpuVendor::nvidia);
    const Display* found = nvDisplayWithId(displays, displayId);
    if (!found)
        return nvInvalidArgument;
    // Described custom displays come first, then saved ones, and the index runs across both. For
    // example, two described and one saved give indexes 0 and 1 described, 2 saved, and 3 ends the
    // enumeration.
    std::vector<DisplayMode> customs;
    if (const SimNvidiaDisplay* described = nvDescription(found->monitor))
        customs = described->customDisplays;
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] creates an empty saved list for an id that never saved anything.
    const std::vector<DisplayMode>& saved = nvSavedCustomDisplays_[displayId];
    customs.insert(customs.end(), saved.begin(), saved.end());
    if (index >= customs.size())
        return nvEndEnumeration;
    const DisplayMode& mode = customs[index];
    display.width = mode.width;
    display.height = mode.height;
    display.depth = 32;
    // Depth is always 32, and the refresh rate is rounded to the nearest integer, e.g. 59.94
    // becomes 60.
    display.timing.refreshRate = uint16_t(mode.refreshRate + 0.5f);
    return nvOk;
}

int32_t SimulatedGpuVendorDriver::nvTryCustomDisplay(uint32_t displayId, const NvCustomDisplay& display)
{
    note("nvTryCustomDisplay " + std::to_string(displayId));
    const DisplayState state = displays_->state();
    if (!nvDisplayWithId(displaysOf(state, GpuVendor::nvidia), displayId) || faults_->fails("nvidia-try"))
        return nvError;
    std::lock_guard<std::mutex> lock(mutex_);
    // Every successful try goes on the tried list, whether or not it is later saved, and replaces
    // any pending display for that id.
    nvTried_.emplace_back(displayId, display);
    nvPendingCustomDisplay_[displayId] = display;
    return nvOk;
}

// Both flags are ignored. Only a pending display for the id is required, not that the id still
// names a display.
int32_t SimulatedGpuVendorDriver::nvSaveCustomDisplay(uint32_t displayId, bool, bool)
{
    note("nvSaveCustomDisplay " + std::to_string(displayId));
    if (faults_->fails("nvidia-save"))
        return nvError;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto pending = nvPendingCustomDisplay_.find(displayId);
    if (pending == nvPendingCustomDisplay_.end())
        return nvError;
    const NvCustomDisplay& d = pending->second;
    // The saved mode takes the pending display's width, height and integer refresh rate.
    nvSavedCustomDisplays_[displayId].push_back(DisplayMode{d.width, d.height, float(d.timing.refreshRate)});
    // Removing the pending display makes a second save without a new try fail with nvError.
    nvPendingCustomDisplay_.erase(pending);
    return nvOk;
}

int32_t SimulatedGpuVendorDriver::nvEnumPhysicalGpus(std::vector<NvGpu>& gpus)
{
    note("nvEnumPhysicalGpus");
    gpus.clear();
    const DisplayState state = displays_->state();
    // A GPU handle is its adapter index plus one, so 0 never names a GPU. At most nvMaximumGpus
    // handles are returned.
    for (size_t a = 0; a < state.adapters.size() && gpus.size() < nvMaximumGpus; ++a) {
        const SimDriver* driver = driverOf(state.adapters[a].name);
        if (driver && driver->vendor == GpuVendor::nvidia)
            gpus.push_back(NvGpu(a + 1));
    }
    return gpus.empty() ? nvDeviceNotFound : nvOk;
}

int32_t SimulatedGpuVendorDriver::nvQuadroStatus(NvGpu gpu, uint32_t& status)
{
    note("nvQuadroStatus " + std::to_string(gpu));
    const DisplayState state = displays_->state();
    // Rejects handle 0 and any handle past the adapter count before converting back to an index.
    if (gpu == 0 || gpu > state.adapters.size())
        return nvInvalidArgument;
    const SimDriver* driver = driverOf(state.adapters[gpu - 1].name);
    if (!driver || driver->vendor != GpuVendor::nvidia)
        return nvInvalidArgument;
    status = driver->quadro ? 1 : 0;
    return nvOk;
}

int32_t SimulatedGpuVendorDriver::nvAssociatedDisplay(const std::string& displayName, NvDisplay& display)
{
    note("nvAssociatedDisplay " + displayName);
    const DisplayState state = displays_->state();
    for (const Display& d : displaysOf(state, GpuVendor::nvidia)) {
        if (wide_to_latin1_low_bytes(state.outputs[d.output].name) == displayName) {
            // An NvDisplay handle is the output index plus one. The first NVIDIA display on a
            // matching output is used.
            display = NvDisplay(d.output + 1);
            return nvOk;
        }
    }
    return nvDeviceNotFound;
}

int32_t SimulatedGpuVendorDriver::nvMosaicViewports(uint32_t displayId, uint32_t, uint32_t,
                                                    std::array<NvViewport, nvMaximumViewports>& viewports,
                                                    uint8_t& bezelCorrected)
{
    note("nvMosaicViewports " + std::to_string(displayId));
    const DisplayState state = displays_->state();
    const std::vector<Display> displays = displaysOf(state, GpuVendor::nvidia);
    const Display* found = nvDisplayWithId(displays, displayId);
    const SimNvidiaDisplay* described = found ? nvDescription(found->monitor) : nullptr;
    // Fails when the id names no display, the display has no description, or the description has
    // no mosaic.
    if (!described || described->mosaic.empty())
        return nvError;
    // Viewports beyond the described mosaic are left zeroed.
    viewports.fill(NvViewport{});
    std::copy(described->mosaic.begin(), described->mosaic.end(), viewports.begin());
    bezelCorrected = 0;
    return nvOk;
}

int32_t SimulatedGpuVendorDriver::nvPhysicalGpusFromDisplay(NvDisplay display, std::vector<NvGpu>& gpus)
{
    note("nvPhysicalGpusFromDisplay " + std::to_string(display));
    gpus.clear();
    const DisplayState state = displays_->state();
    for (const Display& d : displaysOf(state, GpuVendor::nvidia)) {
        // Returns the adapter of the first NVIDIA display on the output this handle names.
        if (NvDisplay(d.output + 1) == display) {
            gpus.push_back(NvGpu(d.adapter + 1));
            return nvOk;
        }
    }
    return nvInvalidArgument;
}

int32_t SimulatedGpuVendorDriver::nvConnectedDisplayIds(NvGpu gpu, NvGpuDisplayId* ids, uint32_t& count, uint32_t)
{
    note("nvConnectedDisplayIds " + std::to_string(gpu));
    const DisplayState state = displays_->state();
    std::vector<NvGpuDisplayId> connected;
    for (const Display& d : displaysOf(state, GpuVendor::nvidia)) {
        if (NvGpu(d.adapter + 1) != gpu)
            continue;
        const SimNvidiaDisplay* described = nvDescription(d.monitor);
        const uint32_t type = described && described->connectorType ? *described->connectorType
                                                                    : nvConnectorTypeOf(state.outputs[d.output].connector);
        connected.push_back(NvGpuDisplayId{type, uint32_t(nvDisplayIdOf(d)), 0});
    }
    // A null ids pointer is a size query, which sets count to the number of connected displays.
    if (!ids) {
        count = uint32_t(connected.size());
        return nvOk;
    }
    // Otherwise, count comes in as the capacity and goes out as the number copied. For example,
    // capacity 1 with 3 connected copies 1 and returns count 1.
    count = std::min(count, uint32_t(connected.size()));
    std::copy(connected.begin(), connected.begin() + count, ids);
    return nvOk;
}

} // namespace edid::platform
