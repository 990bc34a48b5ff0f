/*
 * Tests adapter enumeration and driver version lookup against a file tree laid out like /sys,
 * /proc and /dev. The fixture makes this tree the adapter root before each test and resets the
 * root to / after. Each pciDevice call writes the class, vendor, device and extra attribute files
 * of one slot, and enumerateGraphicsAdapters turns these into GraphicsAdapter rows with
 * descriptions, PCI ids, LUIDs and numbering. A module keeps the source it opened first, while an
 * active simulated display system supplies its own adapters. A source whose every call throws must
 * give an empty version and leave the list untouched.
 */
#include "edid_device_library/platform/active_display_system.h"
#include "edid_device_library/platform/xrandr_display_system.h"
#include "externals/edid_device_library/sim_fixture.h"
#include "graphics_adapter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace fs = std::filesystem;
using namespace edid::platform;

namespace {

// A kernel's view of a PC: two identical NVIDIA cards, two AMD cards with
// 512 MiB and 1 GiB, an Intel one, and two PCI devices that are no adapters
// to list (an audio device and a display controller of vendor 1).
class AdapterTree : public SimFolder {
protected:
    void SetUp() override
    {
        SimFolder::SetUp();
        // Five rows are expected in slot order: the audio device of class 0x040300 and the
        // vendor-1 controller are not listed.
        pciDevice("0000:00:02.0", "0x030000", "0x8086", "0x9bc8",
                  {{"subsystem_vendor", "0x1028"}, {"subsystem_device", "0x09be"}, {"revision", "0x02"}});
        pciDevice("0000:01:00.0", "0x030000", "0x10de", "0x2504", {});
        pciDevice("0000:02:00.0", "0x030000", "0x10de", "0x2504", {});
        // Only these two slots carry mem_info_vram_total. Of all five adapters, only the 1 GiB one
        // is expected not to be shared.
        pciDevice("0000:03:00.0", "0x030000", "0x1002", "0x73bf", {{"mem_info_vram_total", "536870912"}});
        pciDevice("0000:04:00.0", "0x038000", "0x1002", "0x744c", {{"mem_info_vram_total", "1073741824"}});
        pciDevice("0000:05:00.0", "0x030000", "0x0001", "0x0001", {});
        pciDevice("0000:00:1f.3", "0x040300", "0x8086", "0xa348", {});
        // Model lines give the description for these two slots. Adapters with no model file are
        // described as Display adapter with vendor and device in upper-case hex.
        for (const char* slot : {"0000:01:00.0", "0000:02:00.0"})
            file(std::string("proc/driver/nvidia/gpus/") + slot + "/information", "Model: \t NVIDIA GeForce RTX 3060\n");
        // Nodes that are no devices: the kernel's driver cannot be asked.
        file("sys/bus/pci/devices/0000:00:02.0/drm/card0/dev", "226:0\n");
        file("dev/dri/card0", "");
        setActiveDisplaySystem(std::make_shared<XrandrDisplaySystem>(folder, false));
        setGraphicsAdapterRoot(folder);
    }
    void TearDown() override
    {
        // Both globals are reset so that later tests see neither this fixture's folder nor its
        // display system.
        setGraphicsAdapterRoot("/");
        setActiveDisplaySystem(nullptr);
        SimFolder::TearDown();
    }

    void file(const std::string& relative, const std::string& bytes) const
    {
        // Parent folders are created first because write is given only the path relative to
        // folder.
        fs::create_directories((folder / relative).parent_path());
        write(relative, bytes);
    }
    void pciDevice(const std::string& slot, const char* pciClass, const char* vendor, const char* device,
                   std::initializer_list<std::pair<std::string, std::string>> more) const
    {
        const std::string at = "sys/bus/pci/devices/" + slot + "/";
        file(at + "class", std::string(pciClass) + "\n");
        file(at + "vendor", std::string(vendor) + "\n");
        file(at + "device", std::string(device) + "\n");
        for (const auto& [name, value] : more)
            file(at + name, value + "\n");
    }
};

TEST_F(AdapterTree, TheKernelsDisplayControllers)
{
    GraphicsAdapterModule module;
    std::vector<GraphicsAdapter> adapters;
    ASSERT_TRUE(enumerateGraphicsAdapters(module, adapters));
    struct Row {
        std::wstring description;
        uint32_t vendorId;
        std::wstring pciId;
        uint32_t luidLow;
        uint8_t index;
        bool shared;
    };
    // The expected luidLow values follow 0x10000 plus bus << 8 plus device << 3 of each slot:
    // 0000:03:00.0 gives 0x10300 and 0000:00:02.0 gives 0x10010. SUBSYS is subsystem_device then
    // subsystem_vendor, and it is zero when those files are missing, as is REV. Equal descriptions
    // are numbered 1 and 2, unique ones 0.
    const Row expected[] = {
        {L"Display adapter 8086:9BC8", 0x8086, L"PCI\\VEN_8086&DEV_9BC8&SUBSYS_09BE1028&REV_02", 0x10010, 0, true},
        {L"NVIDIA GeForce RTX 3060", 0x10DE, L"PCI\\VEN_10DE&DEV_2504&SUBSYS_00000000&REV_00", 0x10100, 1, true},
        {L"NVIDIA GeForce RTX 3060", 0x10DE, L"PCI\\VEN_10DE&DEV_2504&SUBSYS_00000000&REV_00", 0x10200, 2, true},
        {L"Display adapter 1002:73BF", 0x1002, L"PCI\\VEN_1002&DEV_73BF&SUBSYS_00000000&REV_00", 0x10300, 0, true},
        {L"Display adapter 1002:744C", 0x1002, L"PCI\\VEN_1002&DEV_744C&SUBSYS_00000000&REV_00", 0x10400, 0, false},
    };
    ASSERT_EQ(adapters.size(), std::size(expected));
    for (size_t i = 0; i < adapters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(adapters[i].description, expected[i].description);
        EXPECT_EQ(adapters[i].vendorId, expected[i].vendorId);
        EXPECT_EQ(adapters[i].pciId, expected[i].pciId);
        EXPECT_EQ(adapters[i].luidLowPart, expected[i].luidLow);
        EXPECT_EQ(adapters[i].luidHighPart, 0);
        EXPECT_EQ(adapters[i].index, expected[i].index);
        EXPECT_EQ(adapters[i].sharedMemory, expected[i].shared);
    }
    EXPECT_EQ(adapters[4].dedicatedVideoMemory, 1073741824u);

    // The source opened first stays the module's; a new module opens anew.
    setGraphicsAdapterRoot(folder / "elsewhere");
    EXPECT_TRUE(enumerateGraphicsAdapters(module, adapters));
    EXPECT_EQ(adapters.size(), std::size(expected));
    GraphicsAdapterModule another;
    EXPECT_FALSE(enumerateGraphicsAdapters(another, adapters)) << "no PCI devices to read";
    EXPECT_EQ(adapters.size(), std::size(expected)) << "the list is left alone";
}

TEST_F(AdapterTree, TheSimulatedDisplaysAdaptersWhileTheyAreActive)
{
    // In the parsed lines, luid=0xC6A1:3 splits into the low and high parts, vram is in MiB (12288
    // << 20 bytes), and shared marks igpu.
    setActiveDisplaySystem(std::make_shared<SimulatedDisplaySystem>(parse(
        "adapter gpu0 pci=10DE:2504 subsys=87C11043 rev=A1 luid=0xC6A1:3 vram=12288 desc=\"NVIDIA GeForce RTX 3060\"\n"
        "adapter igpu pci=8086:9BC8 shared vram=2048 desc=\"Intel UHD\"\n")));
    // A version file is written so the check below shows it is not read while the simulation is
    // active.
    file("proc/driver/nvidia/version", "NVRM version: NVIDIA UNIX x86_64 Kernel Module  535.129.03  Thu Oct 19\n");
    GraphicsAdapterModule module;
    std::vector<GraphicsAdapter> adapters;
    ASSERT_TRUE(enumerateGraphicsAdapters(module, adapters));
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].pciId, L"PCI\\VEN_10DE&DEV_2504&SUBSYS_87C11043&REV_A1");
    EXPECT_EQ(adapters[0].luidLowPart, 0xC6A1u);
    EXPECT_EQ(adapters[0].luidHighPart, 3);
    EXPECT_EQ(adapters[0].dedicatedVideoMemory, 12288ull << 20);
    EXPECT_FALSE(adapters[0].sharedMemory);
    EXPECT_EQ(adapters[1].luidLowPart, 2u) << "the simulation's own numbering";
    EXPECT_TRUE(adapters[1].sharedMemory) << "the description says so";
    std::string version = "old";
    EXPECT_EQ(gpuDriverVersion(0x10DE, 0x2504, version), "") << "the simulation has no drivers to ask";
}

TEST_F(AdapterTree, DriverVersions)
{
    struct Case {
        const char* name;
        const char* versionFile; // null: none
        uint32_t vendorId, deviceId;
        std::string version;
    };
    // Only the first two dot-separated numbers of the version are kept, so 535.129.03 gives
    // 535.129. A line with no number, a missing file, or a vendor other than 0x10DE gives an empty
    // string.
    const Case cases[] = {
        {"NVIDIA", "NVRM version: NVIDIA UNIX x86_64 Kernel Module  535.129.03  Thu Oct 19 18:56:32 UTC 2023\n"
                   "GCC version:  gcc version 12.2.0 (Debian 12.2.0-14)\n",
         0x10DE, 0x2504, "535.129"},
        {"NVIDIA open module", "NVRM version: NVIDIA UNIX Open Kernel Module for x86_64  550.54.14  Release Build\n",
         0x10DE, 0x2504, "550.54"},
        {"two-digit minor", "NVRM version: NVIDIA UNIX x86_64 Kernel Module  470.82.01  Tue Oct 26\n", 0x10DE, 0x2504,
         "470.82"},
        {"no version in the line", "NVRM version: unknown\n", 0x10DE, 0x2504, ""},
        {"no NVIDIA driver", nullptr, 0x10DE, 0x2504, ""},
        {"another vendor's kernel driver cannot be asked", nullptr, 0x8086, 0x9BC8, ""},
        {"no such adapter", nullptr, 0x8086, 0x1234, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The version file is removed before each case so that one case's file cannot carry over
        // into the next.
        fs::remove(folder / "proc/driver/nvidia/version");
        if (c.versionFile)
            file("proc/driver/nvidia/version", c.versionFile);
        std::string version = "old";
        // Comparing addresses checks that the function returns the very string it was given,
        // overwritten even when the answer is empty.
        EXPECT_EQ(&gpuDriverVersion(c.vendorId, c.deviceId, version), &version);
        EXPECT_EQ(version, c.version);
    }
}

// A source whose every look-up fails.
class FailingSource : public GraphicsAdapterSource {
public:
    // Every override throws, one of them a filesystem_error, so callers must catch exceptions from
    // the source and not rely only on empty optionals.
    std::optional<std::vector<Adapter>> adapters() const override { throw std::runtime_error("unreadable"); }
    std::optional<std::vector<uint32_t>> nvidiaDriverVersion() const override
    {
        throw fs::filesystem_error("unreadable", std::make_error_code(std::errc::io_error));
    }
    std::optional<std::vector<uint32_t>> drmDriverVersion(uint32_t, uint32_t) const override
    {
        throw std::runtime_error("unreadable");
    }
};

TEST(GraphicsAdapterSourceFailures, AnswerNoVersionAndNoList)
{
    const FailingSource source;
    for (uint32_t vendor : {0x10DEu, 0x8086u}) {
        std::string version = "old";
        EXPECT_EQ(gpuDriverVersion(source, vendor, 0x2504, version), "") << std::hex << vendor;
    }
    // A module is built from a shared_ptr to a source, which lets the failing source be used
    // directly.
    GraphicsAdapterModule module = std::make_shared<FailingSource>();
    std::vector<GraphicsAdapter> adapters(1);
    EXPECT_FALSE(enumerateGraphicsAdapters(module, adapters));
    EXPECT_EQ(adapters.size(), 1u);
}

TEST(GraphicsAdapterTexts, VendorNamesAndVersionFormats)
{
    for (const auto& [vendor, expected] : {std::pair<uint32_t, const char*>{0x1002, "AMD"}, {0x10DE, "NVIDIA"},
                                           {0x8086, "Intel"}, {0x1414, "kept"}, {0, "kept"}}) {
        std::string name = "kept";
        gpuVendorName(vendor, name);
        EXPECT_EQ(name, expected) << std::hex << vendor;
    }
    // The number splits into value / 100 and value % 100, printed without zero padding: 47214
    // gives 472.14 and 47200 gives 472.0.
    EXPECT_EQ(nvidiaDriverVersionText(47214), "472.14");
    EXPECT_EQ(nvidiaDriverVersionText(47200), "472.0");
    // Four 16-bit fields are read from the top down: 30, 13, 17 and 4718 give 30.13.17.4718, and
    // all ones give 65535 for each part.
    EXPECT_EQ(fourPartDriverVersionText(uint64_t(30) << 48 | uint64_t(13) << 32 | uint64_t(17) << 16 | 4718),
              "30.13.17.4718");
    EXPECT_EQ(fourPartDriverVersionText(~uint64_t(0)), "65535.65535.65535.65535");
}

TEST(GraphicsAdapterTexts, EqualDescriptionsAreNumberedInListOrder)
{
    std::vector<GraphicsAdapter> adapters(4);
    // Equal descriptions get 1, 2 and so on in list order, and unique ones keep 0.
    for (const auto& [i, description] : {std::pair{0, L"A"}, {1, L"B"}, {2, L"A"}, {3, L"a"}})
        adapters[size_t(i)].description = description;
    numberEqualDescriptions(adapters);
    EXPECT_EQ(adapters[0].index, 1);
    EXPECT_EQ(adapters[1].index, 0);
    EXPECT_EQ(adapters[2].index, 2);
    EXPECT_EQ(adapters[3].index, 0) << "descriptions compare unit by unit";
}

} // namespace
