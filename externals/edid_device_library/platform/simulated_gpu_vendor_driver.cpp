#include "simulated_gpu_vendor_driver.h"

#include "clock.h"
#include "edid.h"
#include "latin1.h"
#include "text_encoding.h"

#include <algorithm>

namespace edid::platform {
namespace {

constexpr uint32_t firstNvidiaDisplayId = 0x1000;
constexpr uint32_t firstIntelDisplayId = 0x2000;
constexpr AdlContext simulatedContext = 1;
constexpr uint32_t listToken = 0x44;
constexpr uint32_t intelError = 1;

std::string narrow(const std::wstring& text)
{
    return wide_to_latin1_low_bytes(text);
}

std::string monitorName(const std::vector<uint8_t>& edid)
{
    std::string name;
    if (edid.size() >= EdidBlockSize)
        EdidGetMonitorName(edid.data(), name);
    return name;
}

template <typename Entry>
const Entry* describedFor(const std::vector<Entry>& entries, const std::wstring& monitor)
{
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.monitor == monitor; });
    return found == entries.end() ? nullptr : &*found;
}

} // namespace

class SimulatedGpuVendorDriver::IntelInterface : public IntelDriverInterface {
public:
    explicit IntelInterface(SimulatedGpuVendorDriver& driver)
        : driver_(driver)
    {
    }
    ~IntelInterface() override { driver_.note("intelRelease"); }

    int32_t getData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error) override
    {
        return driver_.intelGetData(block, data, error);
    }
    int32_t setData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error) override
    {
        return driver_.intelSetData(block, data, error);
    }

private:
    SimulatedGpuVendorDriver& driver_;
};

SimulatedGpuVendorDriver::SimulatedGpuVendorDriver(std::shared_ptr<SimulatedDisplaySystem> displays)
    : displays_(std::move(displays))
    , faults_(displays_->faults())
    , log_(displays_->callLog())
    , vendor_(displays_->vendorDescription())
{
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
    return nvTried_;
}

void SimulatedGpuVendorDriver::note(const std::string& call) const
{
    log_->add(call);
}

const SimDriver* SimulatedGpuVendorDriver::driverOf(const std::wstring& adapter) const
{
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
        if (!output.monitor || !driver || driver->vendor != vendor)
            continue;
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
    return int32_t(described && described->displayId ? *described->displayId
                                                      : firstNvidiaDisplayId + uint32_t(display.output));
}

const SimulatedGpuVendorDriver::Display* SimulatedGpuVendorDriver::nvDisplayWithId(const std::vector<Display>& displays,
                                                                                 uint32_t displayId) const
{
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

int32_t SimulatedGpuVendorDriver::nvInitialize()
{
    note("nvInitialize");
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
        if (narrow(state.outputs[d.output].name) == displayName) {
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
    if (!display || faults_->fails("nvidia-color") || (data.command != 1 && data.command != 2))
        return nvError;
    std::lock_guard<std::mutex> lock(mutex_);
    if (data.command == 2) {
        nvLimitedRange_[display->monitor] = data.dynamicRange != 0;
        return nvOk;
    }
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
    std::vector<DisplayMode> customs;
    if (const SimNvidiaDisplay* described = nvDescription(found->monitor))
        customs = described->customDisplays;
    std::lock_guard<std::mutex> lock(mutex_);
    const std::vector<DisplayMode>& saved = nvSavedCustomDisplays_[displayId];
    customs.insert(customs.end(), saved.begin(), saved.end());
    if (index >= customs.size())
        return nvEndEnumeration;
    const DisplayMode& mode = customs[index];
    display.width = mode.width;
    display.height = mode.height;
    display.depth = 32;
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
    nvTried_.emplace_back(displayId, display);
    nvPendingCustomDisplay_[displayId] = display;
    return nvOk;
}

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
    nvSavedCustomDisplays_[displayId].push_back(DisplayMode{d.width, d.height, float(d.timing.refreshRate)});
    nvPendingCustomDisplay_.erase(pending);
    return nvOk;
}

int32_t SimulatedGpuVendorDriver::nvEnumPhysicalGpus(std::vector<NvGpu>& gpus)
{
    note("nvEnumPhysicalGpus");
    gpus.clear();
    const DisplayState state = displays_->state();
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
        if (narrow(state.outputs[d.output].name) == displayName) {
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
    if (!described || described->mosaic.empty())
        return nvError;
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
    if (!ids) {
        count = uint32_t(connected.size());
        return nvOk;
    }
    count = std::min(count, uint32_t(connected.size()));
    std::copy(connected.begin(), connected.begin() + count, ids);
    return nvOk;
}

bool SimulatedGpuVendorDriver::adlLoadModule(const std::string& name)
{
    note("adlLoadModule " + name);
    const bool present = hasDriver(GpuVendor::amd);
    std::lock_guard<std::mutex> lock(mutex_);
    adlModuleLoaded_ = present && name == vendor_.adl.library;
    return adlModuleLoaded_;
}

bool SimulatedGpuVendorDriver::adlHasEntryPoint(const std::string& name)
{
    const std::vector<std::string>& missing = vendor_.adl.missingEntryPoints;
    std::lock_guard<std::mutex> lock(mutex_);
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
    count = int32_t(displaysOf(displays_->state(), GpuVendor::amd).size());
    return 0;
}

int32_t SimulatedGpuVendorDriver::adlAdapterInfo(AdlContext context, std::vector<AdlAdapterInfo>& adapters)
{
    note("adlAdapterInfo");
    if (context != simulatedContext)
        return -1;
    const DisplayState state = displays_->state();
    adapters.clear();
    for (const Display& d : displaysOf(state, GpuVendor::amd))
        adapters.push_back(AdlAdapterInfo{int32_t(adapters.size()), narrow(state.outputs[d.output].name)});
    return 0;
}

int32_t SimulatedGpuVendorDriver::adlDisplayInfo(AdlContext context, int32_t adapterIndex,
                                                 std::vector<AdlDisplayInfo>& displays, int32_t)
{
    note("adlDisplayInfo " + std::to_string(adapterIndex));
    const DisplayState state = displays_->state();
    const std::vector<Display> amd = displaysOf(state, GpuVendor::amd);
    if (context != simulatedContext || adapterIndex < 0 || size_t(adapterIndex) >= amd.size())
        return -1;
    const Display& d = amd[size_t(adapterIndex)];
    const OutputState& output = state.outputs[d.output];
    const SimAmdDisplay* described = amdDescription(d.monitor);
    AdlDisplayInfo info;
    info.logicalDisplayIndex = 0;
    info.logicalAdapterIndex = adapterIndex;
    info.displayName = monitorName(output.monitor->edid);
    info.connectorType =
        described && described->connectorType ? *described->connectorType : adlConnectorTypeOf(output.connector);
    info.infoMask = adlDisplayConnected | adlDisplayMapped;
    info.infoValue = (!described || described->connected ? adlDisplayConnected : 0) |
                     (!described || described->mapped ? adlDisplayMapped : 0);
    displays.assign(1, info);
    return 0;
}

int32_t SimulatedGpuVendorDriver::adlGetPixelFormat(AdlContext context, int32_t adapterIndex, int32_t displayIndex,
                                                    int32_t& format)
{
    note("adlGetPixelFormat " + std::to_string(adapterIndex) + " " + std::to_string(displayIndex));
    const std::vector<Display> amd = displaysOf(displays_->state(), GpuVendor::amd);
    if (context != simulatedContext || adapterIndex < 0 || size_t(adapterIndex) >= amd.size() || displayIndex != 0)
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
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
    if (context != simulatedContext || adapterIndex < 0 || size_t(adapterIndex) >= amd.size() || displayIndex != 0 ||
        (format != adlPixelFormatRgbFullRange && format != adlPixelFormatRgbLimitedRange))
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    amdLimitedRange_[amd[size_t(adapterIndex)].monitor] = format == adlPixelFormatRgbLimitedRange;
    return 0;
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

std::unique_ptr<IntelDriverInterface> SimulatedGpuVendorDriver::intelCreate(int32_t& result)
{
    note("intelCreate");
    const bool present = hasDriver(GpuVendor::intel);
    if (!present || faults_->fails("intel-create")) {
        result = comClassNotRegistered;
        return nullptr;
    }
    result = comOk;
    return std::make_unique<IntelInterface>(*this);
}

int32_t SimulatedGpuVendorDriver::intelGetData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error)
{
    const DisplayState state = displays_->state();
    const std::vector<Display> intel = displaysOf(state, GpuVendor::intel);
    error = intelError;
    if (block == IntelBlock::colorSetting) {
        note("intelGetData colorSetting");
        if (data.size() < intelColorWords)
            return comOk;
        for (const Display& d : intel) {
            if (intelDisplayIdOf(d) != data[intelColorDisplayId])
                continue;
            const SimIntelDisplay* described = intelDescription(d.monitor);
            if (described && described->delayMs)
                activeClock()->sleep(std::chrono::milliseconds(described->delayMs));
            std::lock_guard<std::mutex> lock(mutex_);
            const auto setting = intelColorSetting_.find(d.monitor);
            data[intelColorValue] = setting == intelColorSetting_.end() ? 2 : setting->second;
            error = 0;
        }
        return comOk;
    }

    note("intelGetData displayList");
    const bool sizeRequest = data.size() >= intelListHeaderWords && data[intelListRequest] == intelSizeRequest;
    if (data.size() < intelListHeaderWords || (!sizeRequest && data[intelListToken] != listToken))
        return comOk;
    std::vector<const Display*> listed;
    for (const Display& d : intel) {
        if (state.sourceOf(state.outputs[d.output].name))
            listed.push_back(&d);
    }
    data[intelListToken] = listToken;
    data[intelListCount] = uint32_t(faults_->count("intel-count").value_or(int64_t(listed.size())));
    for (size_t e = 0; e < listed.size() && intelListHeaderWords + (e + 1) * intelEntryWords <= data.size(); ++e) {
        const SourceState* source = state.sourceOf(state.outputs[listed[e]->output].name);
        uint32_t* entry = data.data() + intelListHeaderWords + e * intelEntryWords;
        entry[intelEntryDisplayId] = intelDisplayIdOf(*listed[e]);
        entry[intelEntryWidth] = source->width;
        entry[intelEntryHeight] = source->height;
        entry[intelEntryLeft] = uint32_t(source->x);
        entry[intelEntryLeft + 1] = uint32_t(source->x + int64_t(source->width));
        entry[intelEntryTop] = uint32_t(source->y);
        entry[intelEntryTop + 1] = uint32_t(source->y + int64_t(source->height));
    }
    error = 0;
    return comOk;
}

int32_t SimulatedGpuVendorDriver::intelSetData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error)
{
    note(block == IntelBlock::colorSetting ? "intelSetData colorSetting" : "intelSetData displayList");
    error = intelError;
    if (block != IntelBlock::colorSetting || data.size() < intelColorWords)
        return comOk;
    for (const Display& d : displaysOf(displays_->state(), GpuVendor::intel)) {
        if (intelDisplayIdOf(d) == data[intelColorDisplayId]) {
            std::lock_guard<std::mutex> lock(mutex_);
            intelColorSetting_[d.monitor] = data[intelColorValue];
            error = 0;
        }
    }
    return comOk;
}

std::optional<std::vector<WmiMonitorConnection>> SimulatedGpuVendorDriver::wmiMonitorConnections()
{
    note("wmiMonitorConnections");
    if (faults_->fails("wmi"))
        return std::nullopt;
    const DisplayState state = displays_->state();
    std::vector<WmiMonitorConnection> connections;
    for (const OutputState& output : state.outputs) {
        if (!output.monitor)
            continue;
        Monitor monitor;
        monitor.id = output.monitor->id;
        monitor.edid = output.monitor->edid;
        const SimWmiConnection* described = describedFor(vendor_.wmi, monitor.id);
        connections.push_back(WmiMonitorConnection{
            monitorInstanceName(monitor), described ? described->technology : videoOutputTechnologyOf(output.connector)});
    }
    return connections;
}

} // namespace edid::platform
