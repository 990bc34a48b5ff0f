/*
 * Holds the process-wide display system and GPU vendor driver behind one mutex. Each is chosen
 * lazily on first use. The vendor driver follows the display system, so a simulation is paired
 * with its own simulated driver.
 */
#include "active_display_system.h"

#include "linux_gpu_vendor_driver.h"
#include "simulated_gpu_vendor_driver.h"
#include "xrandr_display_system.h"

#include <cstdlib>
#include <mutex>

namespace edid::platform {
namespace {

std::mutex activeMutex;
std::shared_ptr<DisplaySystem> active;
std::shared_ptr<GpuVendorDriver> activeVendor;

// Must be called with activeMutex held. An empty PIXOLUNE_SIM_DISPLAYS value counts as unset.
std::shared_ptr<DisplaySystem> chooseDisplaySystem()
{
    if (!active) {
        const char* file = std::getenv(simulatedDisplaysVariable);
        if (file && *file)
            active = SimulatedDisplaySystem::fromFile(file);
        else
            active = std::make_shared<XrandrDisplaySystem>(kernelDisplaysRoot());
    }
    return active;
}

} // namespace

std::filesystem::path kernelDisplaysRoot()
{
    // Test seam: PIXOLUNE_SYSFS_ROOT names a folder that stands for "/",
    // holding a kernel's connectors, EDIDs and adapters made by a test.
    const char* root = std::getenv(kernelRootVariable);
    // An unset or empty variable gives "/".
    return root && *root ? root : "/";
}

std::shared_ptr<DisplaySystem> activeDisplaySystem()
{
    std::lock_guard<std::mutex> lock(activeMutex);
    return chooseDisplaySystem();
}

void setActiveDisplaySystem(std::shared_ptr<DisplaySystem> system)
{
    std::lock_guard<std::mutex> lock(activeMutex);
    active = std::move(system);
    // Dropping the vendor driver makes the next activeGpuVendorDriver call choose again for the
    // new system.
    activeVendor.reset();
}

std::shared_ptr<GpuVendorDriver> activeGpuVendorDriver()
{
    std::lock_guard<std::mutex> lock(activeMutex);
    if (!activeVendor) {
        std::shared_ptr<DisplaySystem> displays = chooseDisplaySystem();
        // Only a SimulatedDisplaySystem gets the simulated driver; any other system, including one
        // a test installed, gets the Linux driver.
        if (auto simulated = std::dynamic_pointer_cast<SimulatedDisplaySystem>(displays))
            activeVendor = std::make_shared<SimulatedGpuVendorDriver>(simulated);
        else
            activeVendor = std::make_shared<LinuxGpuVendorDriver>(displays);
    }
    return activeVendor;
}

void setActiveGpuVendorDriver(std::shared_ptr<GpuVendorDriver> driver)
{
    std::lock_guard<std::mutex> lock(activeMutex);
    activeVendor = std::move(driver);
}

} // namespace edid::platform
