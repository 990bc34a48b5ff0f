/*
 * Tests the system information report and the machine facts it is built from. The `Report` and
 * `SystemFacts` fixtures also derive from `SystemInfoMachine`, so tests call its `detection`,
 * `root`, `writeFile`, `report` and fact readers directly. Report tests fill the detection with
 * simulated or hand-made devices, or rewrite files under `root`, then search the text line by
 * line. They also compare it against a golden file. `SystemFacts` tests feed malformed or missing
 * files to each reader and expect zeros or empty strings, never partial values, and `NarrowText`
 * checks the wide-to-UTF-8 helpers alone.
 */
#include "system_info_machine.h"

#include "edid_device_library/device_models.h"
#include "ui/system_info/narrow_text.h"
#include "support/recording_renderer.h"
#include "ui/system_info/system_facts.h"
#include "process/support/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// Splits on '\n' with getline, so a final newline adds no empty line but a blank line inside
// becomes "": "a\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string> linesOf(const std::string& report)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Whole-line match, so trailing spaces count: "Supported modes: " only matches a line with nothing
// after the space.
bool hasLine(const std::string& report, const std::string& wanted)
{
    const std::vector<std::string> lines = linesOf(report);
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// compare(0, n, prefix) compares the first n characters, and a line shorter than the prefix
// compares unequal. The absence checks rely on this.
bool hasLineStarting(const std::string& report, const std::string& prefix)
{
    for (const std::string& line : linesOf(report)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

// Binary mode keeps the bytes as written. A file that cannot be opened yields an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each report lists the detection's screens, so devices made by makeDevice, one per call on the
// same list, show up in DESKTOP as Screen 0, 1, 2 in call order.
class Report : public ::testing::Test, public SystemInfoMachine {
protected:
    // A device the description cannot make, on a detection list of its own.
    DetectedDevice* makeDevice()
    {
        // Created only once, so repeated calls append to the same list.
        if (!detection.devices)
            detection.devices = new DeviceList;
        DetectedDevice* device = DeviceCreate(&detection);
        DeviceSetDisplayName(device, L"Bench SLM");
        // One HDMI mode at 1920x1080@60, so mode index 0 exists for the currentMode set below.
        DeviceAddMode(device, 1920, 1080, 60.0f, DeviceModeHdmi, 0);
        device->info.currentMode = 0;
        device->info.width = 1920;
        device->info.height = 1080;
        device->info.refreshRate = 60.0f;
        device->info.pixelSize = 8.0e-6f;
        device->info.model = DeviceModelTarvo21;
        device->info.flags = DeviceFlagHdmi;
        return device;
    }
};

TEST_F(Report, GoldenReportOfTheSimulatedMachine)
{
    // The simulated machine gives exactly three devices, and the fourth below is appended to the
    // same detection.
    detectSimulatedDisplays();
    ASSERT_EQ(DeviceDetectionGetDeviceCount(&detection), 3);
    // An MT-S 720 with a serial but no serial text, on no connection class,
    // mirroring a screen that belongs to no detection.
    static DeviceInfo elsewhere{};
    // The static `elsewhere` outlives the test and is in no detection, so its mirroring line names
    // no screen.
    DetectedDevice* made = DeviceCreate(&detection);
    DeviceSetDisplayName(made, L"QUORVEL MT-S 720 SLM");
    made->info.model = DeviceModelMtS720;
    made->info.serial = 5;
    made->info.pixelSize = 20.0e-6f;
    made->info.x = -1280;
    made->info.y = 120;
    made->info.width = 1280;
    made->info.height = 768;
    made->info.refreshRate = 29.5f;
    made->info.flags = DeviceFlagMosaic;
    made->info.mirror = &elsewhere;
    made->nvidiaDisplayId = 0x80061a2b;
    made->devName = L"\\\\.\\DISPLAY9\\Monitor0";
    made->devUid = L"MONITOR\\QVR7280";

    RecordingRenderer renderer;
    renderer.gpu.gpuName = "llvmpipe (LLVM 15.0.6, 256 bits)";
    renderer.gpu.gpuVendor = "Mesa";
    renderer.gpu.apiName = "OpenGL";
    renderer.gpu.apiVersionText = "4.5 (Compatibility Profile) Mesa 22.3.6";
    renderer.gpu.driverVersion = "22.3.6";

    // `this->` is needed because the local `report` is already in scope in its own initializer.
    // Device 0 is left out; the blocks are devices 1, 2 and the hand-made one.
    const std::string report = this->report({deviceInfo(1), deviceInfo(2), &made->info}, &renderer);
    // Byte-for-byte comparison, so any change in spacing or line order breaks it.
    EXPECT_EQ(report, readFile(fixtures() / "golden_report.txt"));
}

// One device, changed from a plain TARVO-2.1 by each case.
TEST_F(Report, DeviceLines)
{
    // `lines` must each appear as a whole line; no line may start with any of `absentPrefixes`.
    struct Case {
        const char* name;
        std::function<void(DetectedDevice&)> change;
        std::vector<std::string> lines;
        std::vector<std::string> absentPrefixes;
    };
    const Case cases[] = {
        {"59.94 Hz rounds up",
         [](DetectedDevice& d) {
             // Both the mode list and the info are set so Supported modes and Current Mode agree;
             // 59.94 prints as 60.
             d.modeList[0].refreshRate = 59.94f;
             d.info.refreshRate = 59.94f;
         },
         {"Supported modes: 1920x1080@60", "Current Mode:    1920x1080@60", "Screen Resolution: 1920x1080@60"},
         {}},
        {"29.5 Hz rounds away from zero",
         [](DetectedDevice& d) {
             // The added mode gets index 1; its 29.5 Hz prints as 30, half rounded away from zero.
             DeviceAddMode(&d, 3840, 2160, 29.5f, DeviceModeHdmi, 0);
             d.info.currentMode = 1;
         },
         {"Supported modes: 1920x1080@60, 3840x2160@30", "Current Mode:    3840x2160@30"},
         {}},
        {"3.74e-6 m", [](DetectedDevice& d) { d.info.pixelSize = 3.74e-6f; }, {"Pixelsize:       3.74\xC2\xB5m"}, {}},
        {"20e-6 m", [](DetectedDevice& d) { d.info.pixelSize = 20e-6f; }, {"Pixelsize:       20.00\xC2\xB5m"}, {}},
        {"DVI before HDMI", [](DetectedDevice& d) { d.info.flags = 0x0C; }, {"Screen Connector:  DVI"}, {}},
        {"colour format flag alone", [](DetectedDevice& d) { d.info.flags = 0x01; }, {"Screen Connector:  Unkown"}, {}},
        {"mosaic flag alone", [](DetectedDevice& d) { d.info.flags = 0x40; }, {"Screen Connector:  Unkown"}, {}},
        {"HDMI from the system",
         [](DetectedDevice& d) { d.info.flags = 0x10; },
         {"Screen Connector:  HDMI (negotiated)"},
         {}},
        {"no current mode", [](DetectedDevice& d) { d.info.currentMode = -1; }, {"Current Mode:    INVALID"}, {}},
        {"current mode beyond the list", [](DetectedDevice& d) { d.info.currentMode = 1; },
         {"Current Mode:    INVALID"}, {}},
        {"no modes",
         [](DetectedDevice& d) {
             // List, pointer and count are emptied together, and currentMode is -1, so nothing
             // refers to a mode; "Supported modes: " keeps its trailing space.
             d.modeList.clear();
             d.info.modes = nullptr;
             d.info.modeCount = 0;
             d.info.currentMode = -1;
         },
         {"Supported modes: ", "Current Mode:    INVALID"},
         {}},
        {"serial 0", [](DetectedDevice&) {}, {}, {"Serial Number:"}},
        {"serial with the model's text", [](DetectedDevice& d) { d.info.serial = 123; },
         {"Serial Number:   9352-1 8241-0123"}, {}},
        {"model without serial text",
         [](DetectedDevice& d) {
             // Unlike TARVO-2.1 with serial 123, this model has no serial text, so the line is
             // written but empty. Serial 0 writes no line at all.
             d.info.model = DeviceModelMtS720;
             d.info.serial = 5;
         },
         {"Serial Number:   "},
         {}},
        {"display id in hex, positions in decimal after it",
         [](DetectedDevice& d) {
             // The id prints in lower-case hex (0x1a2b), while the x position stays decimal
             // (-1920) on both position lines.
             d.nvidiaDisplayId = 0x1a2b;
             d.info.x = -1920;
         },
         {"NvDisplayID:     0x1a2b", "Screen Position:   -1920x0", "  Position:   -1920x0"},
         {}},
        {"display id 0", [](DetectedDevice&) {}, {"NvDisplayID:     0x0"}, {}},
    };
    // Each case starts from a fresh makeDevice device, and the report is built from that device's
    // info alone.
    for (const Case& c : cases) {
        DetectedDevice* device = makeDevice();
        c.change(*device);
        const std::string report = this->report({&device->info}, nullptr);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(hasLine(report, line)) << c.name << ": " << line << "\n" << report;
        for (const std::string& prefix : c.absentPrefixes)
            EXPECT_FALSE(hasLineStarting(report, prefix)) << c.name << ": " << prefix;
        // Released before the next case's makeDevice, so devices from earlier cases stay out of
        // the next report's screens.
        DeviceDetectionRelease(&detection, 1);
    }
}

TEST_F(Report, MirroringNamesTheFirstMatchingScreenOrUnknown)
{
    // Three screens on one detection: `first` mirrors nothing, `second` mirrors Screen 0, `third`
    // mirrors a block outside the detection.
    DetectedDevice* first = makeDevice();
    DetectedDevice* second = makeDevice();
    DetectedDevice* third = makeDevice();
    static DeviceInfo elsewhere{};
    second->info.mirror = &first->info;
    third->info.mirror = &elsewhere;
    const std::vector<std::string> lines = linesOf(report({}, nullptr));
    std::vector<std::string> mirroring;
    // rfind(prefix, 0) == 0 is a starts-with test, keeping the mirroring lines in report order.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(mirroring),
                 [](const std::string& line) { return line.rfind("  Mirroring:", 0) == 0; });
    EXPECT_EQ(mirroring, (std::vector<std::string>{"  Mirroring:  None", "  Mirroring:  Screen 0",
                                                   "  Mirroring:  Unknown"}));
}

// A block that belongs to no detection has no record: its record lines stay empty.
TEST_F(Report, ADeviceOutsideTheDetectionWritesEmptyRecordLines)
{
    // The detection is not empty, but `outside` belongs to it nowhere.
    makeDevice();
    DeviceInfo outside{};
    outside.currentMode = 3; // beyond its (empty) mode list
    const std::string report = this->report({&outside}, nullptr);
    // Each record field is present but empty, the display id is zero, and the current mode is
    // invalid.
    for (const char* line : {"Device:          ", "Current Mode:    INVALID", "Screen Adapter:    ",
                             "Device Name:     ", "NvDisplayID:     0x0", ":00000001FF"})
        EXPECT_TRUE(hasLine(report, line)) << line;
}

// Sections: which are written, one blank line before each header, and the
// end of the report.
TEST_F(Report, SectionsAndBlankLines)
{
    // setUp builds the machine state. If withDevice is set, the last detected device is passed.
    // `headers` must match in order, and `ending` must be the exact tail of the report.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool withDevice;
        bool withRenderer;
        std::vector<std::string> headers;
        const char* ending;
    };
    const Case cases[] = {
        {"everything", [this] { detectSimulatedDisplays(); }, true, true,
         {"PRODUCT", "SYSTEM", "DEVICE 0", "DESKTOP", "GRAPHICS CARD", "GRAPHIC ADAPTERS"}, "Driver: \n\n\n"},
        {"no devices, no renderer", [this] { detectSimulatedDisplays(); }, false, false,
         {"PRODUCT", "SYSTEM", "DESKTOP", "GRAPHIC ADAPTERS"}, "Driver: \n\n\n"},
        {"failed adapter enumeration", [this] { makeDevice(); }, true, false,
         {"PRODUCT", "SYSTEM", "DEVICE 0", "DESKTOP"}, "  Mirroring:  None\n\n"},
        {"no adapters",
         [this] {
             // An empty pci devices directory gives a GRAPHIC ADAPTERS section with nothing after
             // its rule. The previous case, without the directory, writes no such section.
             makeDevice();
             std::filesystem::create_directories(root / "sys/bus/pci/devices");
         },
         false, false, {"PRODUCT", "SYSTEM", "DESKTOP", "GRAPHIC ADAPTERS"}, "------------------------\n\n"},
        {"empty detection", [] {}, false, true, {"PRODUCT", "SYSTEM", "DESKTOP", "GRAPHICS CARD"},
         "Driver: \n\n"},
    };
    for (const Case& c : cases) {
        c.setUp();
        RecordingRenderer renderer;
        std::vector<const DeviceInfo*> devices;
        // Count minus one is the last device: index 2 after the simulated detection. It is still
        // headed DEVICE 0, the first block.
        if (c.withDevice)
            devices.push_back(deviceInfo(DeviceDetectionGetDeviceCount(&detection) - 1));
        const std::string report = this->report(devices, c.withRenderer ? &renderer : nullptr);

        const std::vector<std::string> lines = linesOf(report);
        std::vector<std::string> headers;
        // A header is any line followed by the rule of 24 dashes; i + 1 < size keeps lines[i + 1]
        // in range.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i + 1] != "------------------------")
                continue;
            headers.push_back(lines[i]);
            // A DESKTOP without screens is its header alone.
            if (i > 0 && lines[i - 2] != "DESKTOP") {
                // Exactly one blank line: the line before is empty, the one before that is not.
                EXPECT_EQ(lines[i - 1], "") << c.name << ": before " << lines[i];
                EXPECT_NE(lines[i - 2], "") << c.name << ": two blank lines before " << lines[i];
            }
        }
        EXPECT_EQ(headers, c.headers) << c.name;
        const std::string ending = c.ending;
        // min() keeps substr in range when the report is shorter than `ending`. For "Driver:
        // \n\n\n", the last 11 characters must match.
        EXPECT_EQ(report.substr(report.size() - std::min(report.size(), ending.size())), ending) << c.name;
        // No two blank lines anywhere but at the very end.
        const size_t twoBlankLines = report.find("\n\n\n");
        // Only at size - 3 can the report's three final newlines be its first "\n\n\n".
        EXPECT_TRUE(twoBlankLines == std::string::npos || twoBlankLines == report.size() - 3) << c.name;
        // The "empty detection" case never creates a device list, so there is nothing to release.
        if (detection.devices)
            DeviceDetectionRelease(&detection, 1);
        edid::platform::setActiveDisplaySystem(nullptr);
        // Removes the directory made by "no adapters", which would otherwise give later cases an
        // adapters section.
        std::filesystem::remove_all(root / "sys/bus");
    }
}

TEST_F(Report, SystemLinesFromTheMachine)
{
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        std::vector<std::string> lines;
    };
    // A null `text` stands for a missing file. In the last case, 1024 kB and 2048 kB give 1.00MB
    // total and 2.00MB free, and used shows 0.00MB rather than a negative value. In the fixture,
    // free 9645.06 plus used 6287.30 is the total 15932.36.
    const Case cases[] = {
        {"fixture", "etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         {"OS Name:      Debian GNU/Linux 12 (bookworm)", "OS Version:   6.1 0",
          "CPU Type:     Orvia X8 Processor @ 3.20GHz", "CPU Count:    2", "Memory Free:  9645.06MB",
          "Memory Used:  6287.30MB", "Memory Total: 15932.36MB"}},
        {"'|' cuts the name", "etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux|12|x\"\n",
         {"OS Name:      Debian GNU/Linux"}},
        {"no os-release: the registry read throws", "etc/os-release", nullptr, {"OS Name:      Linux"}},
        {"no cpuinfo: the registry key cannot be opened", "proc/cpuinfo", nullptr, {"CPU Type:     "}},
        {"no kernel release", "proc/sys/kernel/osrelease", nullptr, {"OS Version:   0.0 0"}},
        {"no meminfo", "proc/meminfo", nullptr,
         {"Memory Free:  0.00MB", "Memory Used:  0.00MB", "Memory Total: 0.00MB"}},
        {"more available than in total", "proc/meminfo", "MemTotal: 1024 kB\nMemAvailable: 2048 kB\n",
         {"Memory Free:  2.00MB", "Memory Used:  0.00MB", "Memory Total: 1.00MB"}},
    };
    for (const Case& c : cases) {
        // Saved so the fixture file is put back after each case, keeping the others' lines as in
        // the first case.
        const std::string saved = readFile(root / c.file);
        writeFile(c.file, c.text);
        const std::string report = this->report({}, nullptr);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(hasLine(report, line)) << c.name << ": " << line << "\n" << report;
        writeFile(c.file, saved.c_str());
    }
}

TEST_F(Report, NamesBecomeValidUtf8WithQuestionMarksOnlyAboveLatin1)
{
    // The executable link is replaced with a path holding one character within Latin-1, kept as
    // is, and one above it, which becomes a single '?'.
    std::filesystem::remove(root / "proc/self/exe");
    std::filesystem::create_symlink("/opt/Caf\xC3\xA9/\xE4\xB8\xAD/pixolune-process", root / "proc/self/exe");
    const std::filesystem::path displays = scratch / "latin1.displays";
    // The adapter description likewise mixes one kept character with one replaced by '?'.
    std::ofstream(displays) << "adapter gpu0 pci=10DE:2504 desc=\"Gr\xC3\xA1" "fica \xE4\xB8\xAD\"\n"
                               "monitor slm adapter=gpu0 connector=HDMI id=QVR product=0x8132 name=\"QV TARVO-2.1\" "
                               "serial=123\n"
                               "screen slm 1920x1080@60 at 0,0\n";
    detectSimulatedDisplays(displays);
    DetectedDevice* device = makeDevice();
    // Four non-ASCII code points: U+00E4 and U+00B5 stay, while U+4E2D and U+1F600 each become one
    // '?'.
    DeviceSetDisplayName(device, L"D\u00E4nisch \u00B5 \u4E2D\U0001F600");

    const std::string report = this->report({&device->info}, nullptr);
    // The whole report must decode as strict UTF-8, so no stray byte from narrowing is allowed.
    EXPECT_TRUE(utf8_to_wide_strict(report).has_value());
    EXPECT_TRUE(hasLine(report, "Process: /opt/Caf\xC3\xA9/?/pixolune-process"));
    EXPECT_TRUE(hasLine(report, "Device:          D\xC3\xA4nisch \xC2\xB5 ??"));
    EXPECT_TRUE(hasLine(report, "  Name:       D\xC3\xA4nisch \xC2\xB5 ??"));
    EXPECT_TRUE(hasLine(report, "Name:   Gr\xC3\xA1" "fica ?"));
    // 1 in the process path, 2 on the Device line, 2 on the Name line and 1 in the adapter name:
    // 6.
    EXPECT_EQ(std::count(report.begin(), report.end(), '?'), 6);
}

// The same machine without the report helpers, for testing each fact reader.
class SystemFacts : public ::testing::Test, public SystemInfoMachine {};

// An unreadable or malformed source gives 0, never a partly parsed number.
TEST_F(SystemFacts, KernelRelease)
{
    // The fourth part is the number after the first '-': "6.1.0-18-amd64" gives revision 18.
    // "6.10.3-arch1-1" gives 0 because "arch1" is not a number. A value above 32 bits zeroes all
    // four.
    const struct {
        const char* text;
        OsVersion version;
    } cases[] = {
        {"6.1.0-18-amd64\n", {6, 1, 0, 18}},
        {"5.15.153.1-microsoft-standard-WSL2\n", {5, 15, 153, 1}},
        {"6.10.3-arch1-1\n", {6, 10, 3, 0}},
        {"6.8\n", {6, 8, 0, 0}},
        {"6.x.0\n", {}},
        {"6.1.x\n", {}},
        {"x6.1.0\n", {}},
        {"99999999999.1.0\n", {}},
        {"6.1.0-99999999999\n", {}},
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        writeFile("proc/sys/kernel/osrelease", c.text);
        const OsVersion version = osVersion();
        // Compared as vectors so a failure prints all four parts.
        EXPECT_EQ(std::vector<uint32_t>({version.major, version.minor, version.build, version.revision}),
                  std::vector<uint32_t>({c.version.major, c.version.minor, c.version.build, c.version.revision}))
            << (c.text ? c.text : "(missing)");
    }
}

TEST_F(SystemFacts, Memory)
{
    // MemAvailable is used when present. Without it, free plus buffers plus cached is used: 100 +
    // 10 + 20 = 130 kB. If buffers is also missing, a missing unit, a missing MemTotal, or a total
    // too large to scale to bytes, both values are 0.
    const struct {
        const char* text;
        uint64_t totalKilobytes;
        uint64_t availableKilobytes;
    } cases[] = {
        {"MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 600 kB\nBuffers: 10 kB\nCached: 20 kB\n", 1000, 600},
        {"MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 10 kB\nCached: 20 kB\n", 1000, 130},
        {"MemTotal: 1000 kB\nMemFree: 100 kB\nCached: 20 kB\n", 0, 0},
        {"MemTotal: 1000 kB\nMemAvailable: 6x0 kB\n", 0, 0},
        {"MemTotal: 1000\nMemAvailable: 600 kB\n", 0, 0},
        {"MemAvailable: 600 kB\n", 0, 0},
        {"MemTotal: 18446744073709551615 kB\nMemAvailable: 600 kB\n", 0, 0},
        {"SwapCached: 5 kB\nMemTotal: 8589934592 kB\nMemAvailable: 4294967296 kB\n", 8589934592, 4294967296},
        {nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        writeFile("proc/meminfo", c.text);
        const MemoryStatus memory = memoryStatus();
        // Values are in bytes: 1000 kB is expected as 1,024,000. The 8589934592 kB case still fits
        // in 64 bits.
        EXPECT_EQ(memory.totalPhysical, c.totalKilobytes * 1024) << (c.text ? c.text : "(missing)");
        EXPECT_EQ(memory.availablePhysical, c.availableKilobytes * 1024) << (c.text ? c.text : "(missing)");
    }
}

TEST_F(SystemFacts, ProcessorTopology)
{
    // The fixture topology: 4 logical processors on 2 cores in 1 package.
    const CpuCounts fixture = cpuCounts();
    EXPECT_EQ(fixture.logicalProcessors, 4u);
    EXPECT_EQ(fixture.processorCores, 2u);
    EXPECT_EQ(fixture.processorPackages, 1u);

    // A second package with the same core ids: its cores count apart.
    writeFile("sys/devices/system/cpu/cpu7/topology/physical_package_id", "1\n");
    writeFile("sys/devices/system/cpu/cpu7/topology/core_id", "0\n");
    const CpuCounts twoPackages = cpuCounts();
    EXPECT_EQ(twoPackages.logicalProcessors, 5u);
    EXPECT_EQ(twoPackages.processorCores, 3u);
    EXPECT_EQ(twoPackages.processorPackages, 2u);

    // A core id that is not one number ("x", empty, "1 2") zeroes all three counts, not just
    // cpu7's share.
    for (const char* broken : {"x\n", "", "1 2\n"}) {
        writeFile("sys/devices/system/cpu/cpu7/topology/core_id", broken);
        const CpuCounts counts = cpuCounts();
        EXPECT_EQ(counts.logicalProcessors + counts.processorCores + counts.processorPackages, 0u) << broken;
    }
    std::filesystem::remove_all(root / "sys");
    EXPECT_EQ(cpuCounts().processorCores, 0u);
}

TEST_F(SystemFacts, NamesAndFamily)
{
    // 64 bytes is the largest name kept. One more byte gives an empty name, not a truncated one.
    const std::string fits(64, 'c');
    writeFile("proc/cpuinfo", ("model name\t: " + fits + "\n").c_str());
    EXPECT_EQ(cpuName(), fits);
    writeFile("proc/cpuinfo", ("model name\t: " + fits + "c\n").c_str());
    EXPECT_EQ(cpuName(), "");
    // A name of 63 bytes in UTF-8: 61 letters and one two-byte character.
    writeFile("proc/cpuinfo", ("model name\t: " + std::string(61, 'c') + "\xC3\xA9\n").c_str());
    // A two-byte character at the end is kept whole when the name totals 63 bytes.
    EXPECT_EQ(cpuName(), std::string(61, 'c') + "\xC3\xA9");

    EXPECT_EQ(osFamily(), "Linux");
    writeFile("proc/sys/kernel/ostype", nullptr);
    // A missing ostype empties only the family; the name still comes from os-release.
    EXPECT_EQ(osFamily(), "");
    EXPECT_EQ(osInfo().name, "Debian GNU/Linux 12 (bookworm)");

    EXPECT_EQ(executablePath(), L"/opt/Veltrano/Pixolune/pixolune-process");
    std::filesystem::remove(root / "proc/self/exe");
    // Without the proc/self/exe link, the path is empty.
    EXPECT_EQ(executablePath(), L"");
}

TEST(NarrowText, WriteNarrowedAndUtf8FromWide)
{
    std::ostringstream out;
    // Code points up to U+00FF are written as UTF-8: U+0080 and U+00FF take two bytes each. U+0100
    // and U+FFFD each become the one replacement character, and a null string adds nothing.
    writeNarrowed(out, L"a\u007F\u0080\u00FF\u0100\uFFFD", '?');
    writeNarrowed(out, nullptr, '?');
    EXPECT_EQ(out.str(), "a\x7F\xC2\x80\xC3\xBF??");

    const wchar_t surrogate[] = {L'a', wchar_t(0xD800), 0};
    const wchar_t beyond[] = {L'a', wchar_t(0x110000), 0};
    // Only the first `length` characters are converted: two code points give 2 + 3 = 5 bytes.
    EXPECT_EQ(utf8FromWide(L"\u00E9\u4E2D", 2), "\xC3\xA9\xE4\xB8\xAD");
    // A lone surrogate or a value beyond U+10FFFF empties the whole result, dropping the valid 'a'
    // before it as well.
    EXPECT_EQ(utf8FromWide(surrogate, 2), "");
    EXPECT_EQ(utf8FromWide(beyond, 2), "");
    EXPECT_EQ(utf8FromWide(L"abc", 0), "");
}

} // namespace
