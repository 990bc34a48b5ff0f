/*
 * Declares the simulated vendor driver, which shares the display system's fault switches and call
 * log through shared pointers, so both sides see the same faults and write one log. The vendor
 * description is copied once into const vendor_. Mutable per-monitor and per-id settings live in
 * maps guarded by mutex_. NVIDIA custom displays move through two steps: a try records a pending
 * display per id and appends to the tried list, and a save moves the pending display into the
 * saved list, which enumeration returns after the described custom displays.
 */
#pragma once
// The vendor drivers of a simulated machine, answered from the vendor
// statements of its display description and from its displays as they are
// now. What a driver sets (colour formats, custom displays) is kept; every
// call is written to the machine's call log.

#include "gpu_vendor_driver.h"
#include "simulated_display_system.h"

#include <map>
#include <mutex>

namespace edid::platform {

class SimulatedGpuVendorDriver : public GpuVendorDriver {
public:
    // displays must not be null, since the constructor dereferences it at once.
    explicit SimulatedGpuVendorDriver(std::shared_ptr<SimulatedDisplaySystem> displays);

    // The custom displays tried so far, with their display ids, in order.
    std::vector<std::pair<uint32_t, NvCustomDisplay>> triedCustomDisplays() const;

    int32_t nvInitialize() override;
    int32_t nvDisplayIdByName(const std::string& displayName, uint32_t& displayId) override;
    int32_t nvColorControl(uint32_t displayId, NvColorData& data) override;
    int32_t nvEnumCustomDisplay(uint32_t displayId, uint32_t index, NvCustomDisplay& display) override;
    int32_t nvTryCustomDisplay(uint32_t displayId, const NvCustomDisplay& display) override;
    int32_t nvSaveCustomDisplay(uint32_t displayId, bool thisOutputOnly, bool thisMonitorOnly) override;
    int32_t nvEnumPhysicalGpus(std::vector<NvGpu>& gpus) override;
    int32_t nvQuadroStatus(NvGpu gpu, uint32_t& status) override;
    int32_t nvAssociatedDisplay(const std::string& displayName, NvDisplay& display) override;
    int32_t nvMosaicViewports(uint32_t displayId, uint32_t sourceWidth, uint32_t sourceHeight,
                              std::array<NvViewport, nvMaximumViewports>& viewports, uint8_t& bezelCorrected) override;
    int32_t nvPhysicalGpusFromDisplay(NvDisplay display, std::vector<NvGpu>& gpus) override;
    int32_t nvConnectedDisplayIds(NvGpu gpu, NvGpuDisplayId* ids, uint32_t& count, uint32_t flags) override;

    bool adlLoadModule(const std::string& name) override;
    bool adlHasEntryPoint(const std::string& name) override;
    void adlFreeModule() override;
    int32_t adlCreate(int32_t enumerateConnectedAdapters, int32_t threadingModel, AdlContext& context) override;
    int32_t adlDestroy(AdlContext context) override;
    int32_t adlAdapterCount(AdlContext context, int32_t& count) override;
    int32_t adlAdapterInfo(AdlContext context, std::vector<AdlAdapterInfo>& adapters) override;
    int32_t adlDisplayInfo(AdlContext context, int32_t adapterIndex, std::vector<AdlDisplayInfo>& displays,
                           int32_t forceDetect) override;
    int32_t adlGetPixelFormat(AdlContext context, int32_t adapterIndex, int32_t displayIndex, int32_t& format) override;
    int32_t adlSetPixelFormat(AdlContext context, int32_t adapterIndex, int32_t displayIndex, int32_t format) override;

    int32_t comInitialize() override;
    void comUninitialize() override;
    std::unique_ptr<IntelDriverInterface> intelCreate(int32_t& result) override;
    std::optional<std::vector<WmiMonitorConnection>> wmiMonitorConnections() override;

private:
    // An IntelInterface holds a reference to this driver, so the driver must outlive every
    // interface that intelCreate returns.
    class IntelInterface;

    // One monitor on an output of an adapter with the vendor's driver.
    struct Display {
        size_t output = 0;  // index in the state's outputs
        size_t adapter = 0; // index in the state's adapters
        // The monitor id, which keys the per-monitor maps and the vendor descriptions.
        std::wstring monitor;
    };
    std::vector<Display> displaysOf(const DisplayState& state, GpuVendor vendor) const;
    const SimDriver* driverOf(const std::wstring& adapter) const;
    bool hasDriver(GpuVendor vendor) const;

    // The id is returned as int32_t although display ids are uint32_t everywhere else, so callers
    // cast it.
    int32_t nvDisplayIdOf(const Display& display) const;
    const Display* nvDisplayWithId(const std::vector<Display>& displays, uint32_t displayId) const;
    const SimNvidiaDisplay* nvDescription(const std::wstring& monitor) const;
    const SimAmdDisplay* amdDescription(const std::wstring& monitor) const;
    const SimIntelDisplay* intelDescription(const std::wstring& monitor) const;
    uint32_t intelDisplayIdOf(const Display& display) const;

    // Reached only through IntelInterface, which forwards its getData and setData calls here.
    int32_t intelGetData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error);
    int32_t intelSetData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error);

    // Const, yet it writes to the log through the shared pointer.
    void note(const std::string& call) const;

    std::shared_ptr<SimulatedDisplaySystem> displays_;
    std::shared_ptr<SimFaults> faults_;
    std::shared_ptr<CallLog> log_;
    // Being const keeps the pointers returned by driverOf and the description lookups valid for
    // the driver's whole life.
    const SimVendorDescription vendor_;

    // Mutable so that the const triedCustomDisplays can lock it.
    mutable std::mutex mutex_;
    // Keyed by monitor id. True means limited range.
    std::map<std::wstring, bool> nvLimitedRange_;
    // Keyed by display id rather than monitor, so saved custom displays stay with the id.
    std::map<uint32_t, std::vector<DisplayMode>> nvSavedCustomDisplays_;
    // Holds at most one pending display per id. A later try replaces it.
    std::map<uint32_t, NvCustomDisplay> nvPendingCustomDisplay_;
    std::vector<std::pair<uint32_t, NvCustomDisplay>> nvTried_;
    // Guarded by mutex_, like the maps that follow.
    bool adlModuleLoaded_ = false;
    std::map<std::wstring, bool> amdLimitedRange_;
    std::map<std::wstring, uint32_t> intelColorSetting_;
};

} // namespace edid::platform
