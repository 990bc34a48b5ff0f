/*
 * Implements the vendor-driver interface for a system without the Windows vendor libraries. Every
 * NVIDIA call returns nvLibraryNotFound, every ADL call fails, COM setup reports success, and the
 * Intel interface is never created. Only the monitors' connection data carries real content: each
 * call rebuilds it from the display system's outputs and monitors. The calls that fill a list or a
 * count clear it first, so a caller never reads leftover entries after a failure.
 */
#include "linux_gpu_vendor_driver.h"

namespace edid::platform {
namespace {

// ADL's result for an unsupported call; the shared header defines no ADL status constants, so it
// is kept local.
constexpr int32_t adlNotSupported = -8;

} // namespace

LinuxGpuVendorDriver::LinuxGpuVendorDriver(std::shared_ptr<DisplaySystem> displays)
    : displays_(std::move(displays))
{
}

int32_t LinuxGpuVendorDriver::nvInitialize()
{
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvDisplayIdByName(const std::string&, uint32_t&)
{
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvColorControl(uint32_t, NvColorData&)
{
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvEnumCustomDisplay(uint32_t, uint32_t, NvCustomDisplay&)
{
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvTryCustomDisplay(uint32_t, const NvCustomDisplay&)
{
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvSaveCustomDisplay(uint32_t, bool, bool)
{
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvEnumPhysicalGpus(std::vector<NvGpu>& gpus)
{
    // Cleared so a caller that walks the vector after the failure sees no GPUs.
    gpus.clear();
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvQuadroStatus(NvGpu, uint32_t&)
{
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvAssociatedDisplay(const std::string&, NvDisplay&)
{
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvMosaicViewports(uint32_t, uint32_t, uint32_t, std::array<NvViewport, nvMaximumViewports>&,
                                                uint8_t&)
{
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvPhysicalGpusFromDisplay(NvDisplay, std::vector<NvGpu>& gpus)
{
    gpus.clear();
    return nvLibraryNotFound;
}

int32_t LinuxGpuVendorDriver::nvConnectedDisplayIds(NvGpu, NvGpuDisplayId*, uint32_t& count, uint32_t)
{
    // Zero, so a caller that sizes its buffer from count allocates nothing.
    count = 0;
    return nvLibraryNotFound;
}

// False tells the caller the ADL module cannot be loaded, so it should not go on to adlCreate or
// the other ADL calls.
bool LinuxGpuVendorDriver::adlLoadModule(const std::string&)
{
    return false;
}

bool LinuxGpuVendorDriver::adlHasEntryPoint(const std::string&)
{
    return false;
}

void LinuxGpuVendorDriver::adlFreeModule() {}

int32_t LinuxGpuVendorDriver::adlCreate(int32_t, int32_t, AdlContext&)
{
    return adlNotSupported;
}

int32_t LinuxGpuVendorDriver::adlDestroy(AdlContext)
{
    return adlNotSupported;
}

int32_t LinuxGpuVendorDriver::adlAdapterCount(AdlContext, int32_t&)
{
    return adlNotSupported;
}

int32_t LinuxGpuVendorDriver::adlAdapterInfo(AdlContext, std::vector<AdlAdapterInfo>&)
{
    return adlNotSupported;
}

int32_t LinuxGpuVendorDriver::adlDisplayInfo(AdlContext, int32_t, std::vector<AdlDisplayInfo>&, int32_t)
{
    return adlNotSupported;
}

int32_t LinuxGpuVendorDriver::adlGetPixelFormat(AdlContext, int32_t, int32_t, int32_t&)
{
    return adlNotSupported;
}

int32_t LinuxGpuVendorDriver::adlSetPixelFormat(AdlContext, int32_t, int32_t, int32_t)
{
    return adlNotSupported;
}

// Reports success so the caller's usual pairing with comUninitialize still holds; both do nothing
// here.
int32_t LinuxGpuVendorDriver::comInitialize()
{
    return comOk;
}

void LinuxGpuVendorDriver::comUninitialize() {}

std::unique_ptr<IntelDriverInterface> LinuxGpuVendorDriver::intelCreate(int32_t& result)
{
    // Class-not-registered with a null interface, as the interface contract promises when the
    // Intel interface cannot be had.
    result = comClassNotRegistered;
    return nullptr;
}

std::optional<std::vector<WmiMonitorConnection>> LinuxGpuVendorDriver::wmiMonitorConnections()
{
    std::vector<WmiMonitorConnection> connections;
    // Outputs are read once before the monitor loop, so every monitor is matched against the same
    // snapshot.
    const std::vector<Output> outputs = displays_->outputs();
    for (const Monitor& monitor : displays_->monitors()) {
        std::optional<uint32_t> technology;
        // A monitor whose output matches no name, or whose connector is unknown, keeps nullopt; if
        // several outputs share the name, the last one wins.
        for (const Output& output : outputs) {
            if (output.name == monitor.output)
                technology = videoOutputTechnologyOf(output.connector);
        }
        connections.push_back(WmiMonitorConnection{monitorInstanceName(monitor), technology});
    }
    // Never nullopt here: the query always runs, giving an empty list when no monitor is
    // connected.
    return connections;
}

} // namespace edid::platform
