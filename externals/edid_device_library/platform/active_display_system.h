#pragma once
// The display system and vendor drivers the process uses: ones a test
// installed, else the simulation that PIXOLUNE_SIM_DISPLAYS names, else the
// machine's.

#include "display_system.h"
#include "gpu_vendor_driver.h"

#include <filesystem>
#include <memory>

namespace edid::platform {

constexpr const char* simulatedDisplaysVariable = "PIXOLUNE_SIM_DISPLAYS";
constexpr const char* kernelRootVariable = "PIXOLUNE_SYSFS_ROOT";

// The folder below which the machine's display system and the adapter list
// read the kernel's sys/ and proc/ files: "/".
std::filesystem::path kernelDisplaysRoot();

// Chosen on the first call and kept.
std::shared_ptr<DisplaySystem> activeDisplaySystem();

// Replaces the choice; null makes the next call choose again. The vendor
// drivers are chosen again too.
void setActiveDisplaySystem(std::shared_ptr<DisplaySystem> system);

// The vendor drivers of the active display system's machine: a simulation's
// own, else the machine's. Chosen on the first call and kept.
std::shared_ptr<GpuVendorDriver> activeGpuVendorDriver();

// Replaces the choice; null makes the next call choose again.
void setActiveGpuVendorDriver(std::shared_ptr<GpuVendorDriver> driver);

} // namespace edid::platform
