/*
 * Declares the vendor-driver implementation used on this system, which answers every NVIDIA, ADL
 * and Intel call as unavailable and derives the monitors' connection data from a display system.
 * It holds shared ownership of that display system, so the display system lives at least as long
 * as the driver.
 */
#pragma once
// The vendor drivers of this machine: none of NVIDIA's, AMD's or Intel's
// Windows interfaces exists here, so each reports that it is not available.
// The monitors' connection data comes from the kernel's connector types
// through the display system.

#include "gpu_vendor_driver.h"

namespace edid::platform {

class LinuxGpuVendorDriver : public GpuVendorDriver {
public:
    // The display system is dereferenced without a check by wmiMonitorConnections, so it must not
    // be null.
    explicit LinuxGpuVendorDriver(std::shared_ptr<DisplaySystem> displays);

    // Returns nvLibraryNotFound, as every NVIDIA call below does; only list and count arguments
    // are reset, other outputs are left as passed.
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

    // Both return false and adlFreeModule does nothing, so no module state exists to release.
    bool adlLoadModule(const std::string& name) override;
    bool adlHasEntryPoint(const std::string& name) override;
    void adlFreeModule() override;
    // Each ADL call from here returns the not-supported code without touching its arguments.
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
    // Always null, with result set to comClassNotRegistered.
    std::unique_ptr<IntelDriverInterface> intelCreate(int32_t& result) override;
    // The one call with real content: one record per monitor the display system reports.
    std::optional<std::vector<WmiMonitorConnection>> wmiMonitorConnections() override;

private:
    // Read afresh on each connection query, so the answer follows the display system's current
    // state.
    std::shared_ptr<DisplaySystem> displays_;
};

} // namespace edid::platform
