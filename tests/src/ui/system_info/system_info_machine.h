#pragma once
// The machine the system information tests report on: a copy of the
// fixture tree (os-release, cpuinfo, meminfo, kernel files, processor
// topology, the program's link) that the virtual registry, the report's
// facts and the graphics adapters read, and the simulated displays of
// machine.displays with their detection.

#include "edid_device_library/device_detection.h"
#include "SLMRendererBGFX/graphics_adapter.h"
#include "edid_device_library/platform/active_display_system.h"
#include "edid_device_library/platform/simulated_display_system.h"
#include "update/platform/virtual_registry.h"
#include "ui/system_info/system_info_report.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class SystemInfoMachine {
public:
    SystemInfoMachine()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::temp_directory_path() /
                  ("sysinfo_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        root = scratch / "root";
        std::filesystem::copy(fixtures() / "machine_root", root,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
        winreg::platform::set_root(root.string());
        setGraphicsAdapterRoot(root);
    }
    ~SystemInfoMachine()
    {
        if (detection.devices)
            DeviceDetectionRelease(&detection, 1);
        edid::platform::setActiveDisplaySystem(nullptr);
        winreg::platform::set_root("/");
        setGraphicsAdapterRoot("/");
        std::filesystem::remove_all(scratch);
    }

    static std::filesystem::path fixtures() { return fromProgramFolder(SYSTEM_INFO_FIXTURES); }

    // Replaces (or with nullptr removes) a file of the machine.
    void writeFile(const std::string& relative, const char* text) const
    {
        const std::filesystem::path path = root / relative;
        std::filesystem::remove(path);
        if (!text)
            return;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Detects the simulated displays of `description` (machine.displays by
    // default) with every monitor: desktop monitor, TARVO-2.1, SOLV-2.
    void detectSimulatedDisplays(const std::filesystem::path& description = fixtures() / "machine.displays")
    {
        auto displays = edid::platform::SimulatedDisplaySystem::fromFile(description);
        ASSERT_EQ(displays->error(), "");
        edid::platform::setActiveDisplaySystem(displays);
        ASSERT_EQ(DeviceDetectionStart(&detection, 0, 1), 1);
    }

    const DeviceInfo* deviceInfo(int index) { return DeviceDetectionGetDeviceInfo(&detection, index); }

    std::string report(const std::vector<const DeviceInfo*>& devices, SLMRenderer3D* renderer)
    {
        std::ostringstream out;
        writeSystemInfoReport(detection, devices, renderer, out);
        return out.str();
    }

    std::filesystem::path scratch;
    std::filesystem::path root;
    DeviceDetectionHandle detection{};
};
