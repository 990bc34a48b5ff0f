/*
 * Tests the Linux display system against a temporary kernel tree. XrandrDisplaySystem and
 * readSysfsDisplays read PCI adapters, DRM cards and connectors from files under a root.
 * combineDisplays merges that view with a hand-built X screen, matching X outputs to kernel
 * connectors by common name or by EDID. Further tests cover CRTC change plans and the Wayland
 * refresh override. They also cover the Linux vendor driver, which loads no vendor library and
 * derives monitor connections from the kernel, and the helpers for refresh rates, PCI slot LUIDs
 * and connector names.
 */
#include "device_detection.h"
#include "edid_builder.h"
#include "edid_fixtures.h"
#include "kernel_tree.h"
#include "platform/active_display_system.h"
#include "platform/linux_gpu_vendor_driver.h"
#include "platform/xrandr_display_system.h"

#include <gtest/gtest.h>

#include <xcb/randr.h>

#include <filesystem>
#include <unistd.h>

using namespace edid::platform;
namespace fs = std::filesystem;

namespace {

// Builds a base EDID block for the given id, product and name, then pads it with a fixed byte to
// size. A size of 256 gives the base block plus an extension-sized tail, and a size below the
// block size would cut the block short.
std::vector<uint8_t> edidOf(const char* id, uint16_t product, const char* name, size_t size = EdidBlockSize)
{
    const auto block = EdidBuildBlock(edidSpec(id, product, std::string(name)));
    std::vector<uint8_t> bytes(block.begin(), block.end());
    bytes.resize(size, 0x70);
    return bytes;
}

// A kernel's view of three graphics adapters (one of them NVIDIA's with its
// driver's model line), an audio device, and four connectors.
class SysfsTree : public ::testing::Test {
protected:
    // Rebuilds the same tree before every test: three display adapters and one PCI device of
    // another class. The AMD one has no subsystem or revision files but does have a VRAM total.
    // card2 has no PCI device behind it, so its VGA connector gets no adapter. The HDMI EDID is
    // 256 bytes and the panel's name is empty. DP-1 is disconnected, and VGA-1 is connected
    // without an EDID.
    void SetUp() override
    {
        tree.pciDevice("0000:01:00.0", {{"class", "0x030000"}, {"vendor", "0x10de"}, {"device", "0x2504"},
                                   {"subsystem_vendor", "0x1043"}, {"subsystem_device", "0x87c1"}, {"revision", "0xa1"}});
        tree.pciDevice("0000:00:02.0", {{"class", "0x030000"}, {"vendor", "0x8086"}, {"device", "0x9bc8"},
                                   {"subsystem_vendor", "0x1028"}, {"subsystem_device", "0x09be"}, {"revision", "0x02"}});
        tree.pciDevice("0000:03:00.0", {{"class", "0x030200"}, {"vendor", "0x1002"}, {"device", "0x73bf"},
                                   {"mem_info_vram_total", "17163091968"}});
        tree.pciDevice("0000:00:1f.3", {{"class", "0x040300"}, {"vendor", "0x8086"}, {"device", "0xa348"}});
        // The NVIDIA driver's model line supplies that adapter's description; the tabs and spaces
        // after the colon are dropped.
        tree.file("proc/driver/nvidia/gpus/0000:01:00.0/information", "Model: \t\t NVIDIA GeForce RTX 3060\nIRQ: 130\n");

        tree.card("card0", "0000:01:00.0");
        tree.card("card1", "0000:00:02.0");
        fs::create_directories(root / "sys/class/drm/card2");
        hdmiEdid = edidOf("QVR", 0x8132, "QV TARVO-2.1", 256);
        panelEdid = edidOf("BOE", 0x0771, "");
        tree.connector("card0-HDMI-A-1", "connected", hdmiEdid);
        tree.connector("card0-DP-1", "disconnected", {});
        tree.connector("card1-eDP-1", "connected", panelEdid);
        tree.connector("card2-VGA-1", "connected", {});
        tree.file("sys/class/drm/renderD128/dev", "226:128\n");
        tree.file("sys/class/drm/version", "drm 1.1.0 20060810\n");
    }

    // The root includes the process id and the test name, so separate tests don't share a tree.
    KernelTree tree{fs::temp_directory_path() / ("sysfs_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name())};
    const fs::path& root = tree.root;
    std::vector<uint8_t> hdmiEdid;
    std::vector<uint8_t> panelEdid;
};

TEST_F(SysfsTree, AdaptersFromPciDisplayControllers)
{
    XrandrDisplaySystem system(root, false);
    const std::vector<Adapter> adapters = system.adapters();
    struct Row {
        std::wstring name, description, pciId;
        uint64_t vram;
        uint32_t luidLow;
    };
    // Adapters come in slot-name order, and the non-display device is left out. Without a driver
    // model the description reads "Display adapter VVVV:DDDD", and missing subsystem and revision
    // files give zeros. luidLowPart is 0x10000 | bus << 8 | device << 3 | function: 00:02.0 gives
    // 0x10010 and 03:00.0 gives 0x10300.
    const Row expected[] = {
        {L"0000:00:02.0", L"Display adapter 8086:9BC8", L"PCI\\VEN_8086&DEV_9BC8&SUBSYS_09BE1028&REV_02", 0, 0x10010},
        {L"0000:01:00.0", L"NVIDIA GeForce RTX 3060", L"PCI\\VEN_10DE&DEV_2504&SUBSYS_87C11043&REV_A1", 0, 0x10100},
        {L"0000:03:00.0", L"Display adapter 1002:73BF", L"PCI\\VEN_1002&DEV_73BF&SUBSYS_00000000&REV_00",
         17163091968ull, 0x10300},
    };
    ASSERT_EQ(adapters.size(), std::size(expected));
    for (size_t i = 0; i < adapters.size(); ++i) {
        EXPECT_EQ(adapters[i].name, expected[i].name);
        EXPECT_EQ(adapters[i].description, expected[i].description);
        EXPECT_EQ(pciIdText(adapters[i]), expected[i].pciId);
        EXPECT_EQ(adapters[i].dedicatedVideoMemory, expected[i].vram);
        EXPECT_EQ(adapters[i].luidLowPart, expected[i].luidLow);
        EXPECT_EQ(adapters[i].luidHighPart, 0);
    }
}

TEST_F(SysfsTree, WithoutXTheKernelsConnectorsStandAlone)
{
    XrandrDisplaySystem system(root, false);
    struct Row {
        std::wstring name, adapter;
        Connector connector;
        std::wstring monitor;
    };
    // Outputs come sorted by name, and each connector's adapter is the PCI slot behind its card,
    // empty for card2. Only connected connectors carry a monitor, named after the connector, and
    // eDP counts as DisplayPort.
    const Row expected[] = {
        {L"card0-DP-1", L"0000:01:00.0", Connector::displayPort, L""},
        {L"card0-HDMI-A-1", L"0000:01:00.0", Connector::hdmi, L"card0-HDMI-A-1"},
        {L"card1-eDP-1", L"0000:00:02.0", Connector::displayPort, L"card1-eDP-1"},
        {L"card2-VGA-1", L"", Connector::vga, L"card2-VGA-1"},
    };
    const std::vector<Output> outputs = system.outputs();
    ASSERT_EQ(outputs.size(), std::size(expected));
    for (size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(outputs[i].name, expected[i].name);
        EXPECT_EQ(outputs[i].adapter, expected[i].adapter) << i;
        EXPECT_EQ(outputs[i].connector, expected[i].connector) << i;
        EXPECT_EQ(outputs[i].monitor, expected[i].monitor) << i;
        EXPECT_EQ(outputs[i].source, L"");
    }
    const std::vector<Monitor> monitors = system.monitors();
    // The three monitors are HDMI, the panel and VGA, the last without EDID bytes.
    ASSERT_EQ(monitors.size(), 3u);
    EXPECT_EQ(monitors[0].edid, hdmiEdid) << "base block and extension";
    EXPECT_EQ(monitors[0].description, L"QV TARVO-2.1");
    EXPECT_EQ(monitors[1].edid, panelEdid);
    EXPECT_EQ(monitors[1].description, L"card1-eDP-1") << "an empty EDID name";
    EXPECT_TRUE(monitors[2].edid.empty());
    // Without X nothing is on the desktop: there are no screens and no paths, and reading or
    // setting a mode fails.
    EXPECT_FALSE(monitors[0].attachedToDesktop);
    EXPECT_TRUE(monitors[0].recordReadable);
    EXPECT_EQ(monitors[0].path, L"/sys/class/drm/card0-HDMI-A-1");
    EXPECT_EQ(monitors[0].driverKey, monitors[0].id);
    EXPECT_TRUE(system.screens().empty());
    EXPECT_TRUE(system.paths().empty());
    EXPECT_FALSE(system.currentMode(L"card0-HDMI-A-1"));
    EXPECT_FALSE(system.setMode(L"card0-HDMI-A-1", DisplayMode{1920, 1080, 60}));
}

TEST_F(SysfsTree, AMissingRootHasNothing)
{
    // A root that does not exist gives empty lists rather than an error.
    XrandrDisplaySystem system(root / "none", false);
    EXPECT_TRUE(system.adapters().empty());
    EXPECT_TRUE(system.monitors().empty());
}

// An X server's view of the same machine: HDMI-1 without an EDID property
// (the kernel's connector of that name has one), DP-1 with the panel's EDID
// under another name, an output nobody knows, and a third CRTC that is off.
XrandrScreen xScreen(const std::vector<uint8_t>& panelEdid)
{
    XrandrScreen x;
    x.width = 3840;
    x.height = 1080;
    x.maximumWidth = 8192;
    x.maximumHeight = 8192;
    x.primary = 100;
    // Mode ids 1 and 2 are what CRTCs and CRTC changes refer to.
    x.modes = {{1, DisplayMode{1920, 1080, 60}}, {2, DisplayMode{1280, 720, 60}}};
    // HDMI-1 (id 100) is primary, sits on CRTC 10 and may use CRTCs 10 and 11 and modes 1 and 2.
    // DP-1 carries the panel's EDID, and Virtual-1 is disconnected.
    x.outputs = {
        XrandrOutput{100, L"HDMI-1", true, 10, {10, 11}, {1, 2}, {}},
        XrandrOutput{101, L"DP-1", true, 11, {10, 11}, {1}, panelEdid},
        XrandrOutput{102, L"Virtual-1", false, 0, {11}, {}, {}},
    };
    // CRTC 12 has zero size and mode 0, so it is off.
    x.crtcs = {
        XrandrCrtc{10, 0, 0, 1920, 1080, 1, 1, {100}},
        XrandrCrtc{11, 1920, 0, 1920, 1080, 1, 1, {101}},
        XrandrCrtc{12, 0, 0, 0, 0, 0, 1, {}},
    };
    return x;
}

TEST_F(SysfsTree, XOutputsTakeTheKernelsAdaptersAndEdids)
{
    // combineDisplays keeps X's output order and fills gaps from the kernel. HDMI-1 has no EDID in
    // X, so it takes card0-HDMI-A-1's through the common name HDMI-1, along with that connector's
    // adapter and sysfs path.
    const DisplayState s = combineDisplays(readSysfsDisplays(root), xScreen(panelEdid));
    ASSERT_EQ(s.outputs.size(), 3u);
    const OutputState& hdmi = s.outputs[0];
    EXPECT_EQ(hdmi.adapter, L"0000:01:00.0") << "matched by name";
    EXPECT_EQ(hdmi.connector, Connector::hdmi);
    ASSERT_TRUE(hdmi.monitor);
    EXPECT_EQ(hdmi.monitor->id, L"HDMI-1");
    EXPECT_EQ(hdmi.monitor->edid, hdmiEdid) << "X had none";
    EXPECT_EQ(hdmi.monitor->path, L"/sys/class/drm/card0-HDMI-A-1");
    EXPECT_EQ(hdmi.modes, (std::vector<DisplayMode>{{1920, 1080, 60}, {1280, 720, 60}}));
    EXPECT_EQ(hdmi.rawModes, hdmi.modes);
    // CRTCs become sources named by position: CRTC-0 for id 10 and CRTC-1 for id 11.
    EXPECT_EQ(hdmi.sources, (std::vector<std::wstring>{L"CRTC-0", L"CRTC-1"}));
    // DP-1 is tied to 0000:00:02.0 through its EDID, which equals card1-eDP-1's.
    const OutputState& dp = s.outputs[1];
    EXPECT_EQ(dp.adapter, L"0000:00:02.0") << "matched by EDID";
    EXPECT_EQ(dp.connector, Connector::displayPort);
    const OutputState& unknown = s.outputs[2];
    EXPECT_EQ(unknown.adapter, L"") << "three adapters: none is a safe guess";
    EXPECT_EQ(unknown.connector, Connector::unknown);
    EXPECT_FALSE(unknown.monitor);

    ASSERT_EQ(s.sources.size(), 3u);
    EXPECT_EQ(s.sources[0].name, L"CRTC-0");
    EXPECT_EQ(s.sources[0].adapter, L"0000:01:00.0");
    EXPECT_EQ(s.sources[0].outputs, std::vector<std::wstring>{L"HDMI-1"});
    EXPECT_EQ(s.sources[1].x, 1920);
    EXPECT_EQ(s.sources[1].mode, (DisplayMode{1920, 1080, 60}));
    EXPECT_FALSE(s.sources[2].lit());
    EXPECT_EQ(s.primaryOutput, L"HDMI-1");

    // With a single kernel adapter, an unmatched output is given that adapter.
    SysfsDisplays oneAdapter;
    oneAdapter.adapters.emplace_back();
    oneAdapter.adapters.back().name = L"0000:00:02.0";
    EXPECT_EQ(combineDisplays(oneAdapter, xScreen(panelEdid)).outputs[2].adapter, L"0000:00:02.0");
}

// On a Wayland desktop the monitor runs at the compositor's rate rather than
// at that of X's mode, where the compositor's is a rate monitors run at:
// none (0), 1 mHz or 2147483647 mHz leave X's.
TEST_F(SysfsTree, TheCompositorsRateCountsWhereAMonitorRunsAtIt)
{
    // Rates from 1000 to 1000000 mHz replace the mode's rate, converted to hertz, so 59940 gives
    // 59.94. Values outside that range, including negative ones, keep 60.
    const struct {
        int32_t millihertz;
        float rate;
    } rows[] = {{0, 60.0f},         {1, 60.0f},           {999, 60.0f},     {1000, 1.0f},          {59940, 59.94f},
                {1000000, 1000.0f}, {1000001, 60.0f},     {-60000, 60.0f},  {2147483647, 60.0f}};
    for (const auto& row : rows) {
        // The tie links the Wayland output to X's HDMI-1, so only source 0, HDMI-1's CRTC, changes
        // rate.
        WaylandTie tie{};
        tie.output.refreshMillihertz = row.millihertz;
        tie.xOutput = L"HDMI-1";
        const DisplayState s = combineDisplays(readSysfsDisplays(root), xScreen(panelEdid), {tie});
        EXPECT_EQ(s.sources.at(0).mode.refreshRate, row.rate) << row.millihertz << " mHz";
        EXPECT_EQ(s.sources.at(1).mode.refreshRate, 60.0f) << "another output's";
    }
}

TEST_F(SysfsTree, VendorDriversAreNotAvailableAndConnectionsComeFromTheKernel)
{
    // The Linux vendor driver reports NVIDIA's library as not found and loads neither ADL module
    // name. It cannot create the Intel object and sets the not-registered result.
    LinuxGpuVendorDriver driver(std::make_shared<XrandrDisplaySystem>(root, false));
    EXPECT_EQ(driver.nvInitialize(), nvLibraryNotFound);
    EXPECT_FALSE(driver.adlLoadModule("atiadlxx.dll"));
    EXPECT_FALSE(driver.adlLoadModule("atiadlxy.dll"));
    int32_t result = comOk;
    EXPECT_EQ(driver.intelCreate(result), nullptr);
    EXPECT_EQ(result, comClassNotRegistered);

    const std::optional<std::vector<WmiMonitorConnection>> connections = driver.wmiMonitorConnections();
    ASSERT_TRUE(connections);
    struct Row {
        std::wstring instance;
        std::optional<uint32_t> technology;
    };
    // Instance names take the form DISPLAY\<id><product in hex>\<connector>_0, with
    // Default_Monitor when there is no EDID. The technology follows the connector kind, with eDP
    // as DisplayPort, and the disconnected DP-1 is absent.
    const Row expected[] = {
        {L"DISPLAY\\QVR8132\\card0-HDMI-A-1_0", videoOutputHdmi},
        {L"DISPLAY\\BOE0771\\card1-eDP-1_0", videoOutputDisplayPort},
        {L"DISPLAY\\Default_Monitor\\card2-VGA-1_0", videoOutputVga},
    };
    ASSERT_EQ(connections->size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ((*connections)[i].instanceName, expected[i].instance);
        EXPECT_EQ((*connections)[i].videoOutputTechnology, expected[i].technology);
    }
}

TEST_F(SysfsTree, DetectionOnTheKernelsConnectors)
{
    // Detection runs with the kernel tree as the active display system; it is reset to null at the
    // end so later tests don't inherit it.
    setActiveDisplaySystem(std::make_shared<XrandrDisplaySystem>(root, false));
    DeviceDetectionHandle handle{};
    ASSERT_EQ(DeviceDetectionStart(&handle, 0, 1), 1);
    ASSERT_EQ(DeviceDetectionGetDeviceCount(&handle), 2) << "the VGA monitor has no EDID";
    const DetectedDevice& slm = *DeviceDetectionGetDevice(&handle, 0);
    // gpuName is the connector name, while gpuUid and gpuDescription come from the adapter behind
    // card0.
    EXPECT_EQ(slm.info.model, uint32_t(DeviceModelTarvo21));
    EXPECT_EQ(slm.gpuName, L"card0-HDMI-A-1");
    EXPECT_EQ(slm.gpuUid, L"PCI\\VEN_10DE&DEV_2504&SUBSYS_87C11043&REV_A1");
    EXPECT_EQ(slm.gpuDescription, L"NVIDIA GeForce RTX 3060");
    EXPECT_EQ(slm.info.flags, DeviceFlagHdmiFromWindows);
    EXPECT_EQ(slm.info.currentMode, -1) << "off the desktop";
    const DetectedDevice& panel = *DeviceDetectionGetDevice(&handle, 1);
    // The panel's EDID has no recognized model and an empty name, so its name is the connector's.
    EXPECT_EQ(panel.info.model, uint32_t(DeviceModelNone));
    EXPECT_EQ(std::wstring(panel.info.name), L"card1-eDP-1");
    EXPECT_EQ(panel.info.flags, DeviceFlagDisplayPort);
    DeviceDetectionRelease(&handle, 1);
    setActiveDisplaySystem(nullptr);
}

TEST_F(SysfsTree, CrtcChangesForModesAndPaths)
{
    const XrandrScreen x = xScreen(panelEdid);
    const DisplayState current = combineDisplays(readSysfsDisplays(root), x);
    struct Expected {
        uint32_t crtc;
        int32_t x, y;
        uint32_t mode;
        std::vector<uint32_t> outputs;
    };
    const auto check = [](const std::optional<std::vector<CrtcChange>>& changes, const std::vector<Expected>& expected) {
        ASSERT_TRUE(changes);
        ASSERT_EQ(changes->size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ((*changes)[i].crtc, expected[i].crtc) << i;
            EXPECT_EQ((*changes)[i].x, expected[i].x) << i;
            EXPECT_EQ((*changes)[i].y, expected[i].y) << i;
            EXPECT_EQ((*changes)[i].mode, expected[i].mode) << i;
            EXPECT_EQ((*changes)[i].outputs, expected[i].outputs) << i;
        }
    };

    // Identical states need no change.
    check(crtcChanges(x, current, current), {});
    // Changing HDMI-1 to 1280x720 touches only CRTC 10, which gets X mode id 2 and keeps its
    // output and position.
    check(crtcChanges(x, current, *planModeChange(current, L"HDMI-1", DisplayMode{1280, 720, 60})),
          {{10, 0, 0, 2, {100}}});
    const std::vector<DisplayPath> swapped = {{L"CRTC-1", L"", L"HDMI-1", L"", true},
                                              {L"CRTC-0", L"", L"DP-1", L"", true}};
    // Swapping outputs first turns both CRTCs off (mode 0, no outputs), then sets each up again.
    // DP-1 keeps its x of 1920 on CRTC 10, and HDMI-1 moves to CRTC 11 at 0.
    check(crtcChanges(x, current, *planPaths(current, swapped)),
          {{10, 0, 0, 0, {}}, {11, 0, 0, 0, {}}, {10, 1920, 0, 1, {101}}, {11, 0, 0, 1, {100}}});

    DisplayState unknownMode = current;
    // A mode that X doesn't list has no mode id, so no plan results.
    unknownMode.sources[0].mode = DisplayMode{800, 600, 60};
    EXPECT_FALSE(crtcChanges(x, current, unknownMode)) << "not one of X's modes";
}

TEST(XrandrNames, RefreshRatesLuidsAndConnectorNames)
{
    struct Rate {
        uint32_t clock, horizontal, vertical, flags;
        float expected;
    };
    // The rate is clock / (horizontal × vertical), so 148500000 / (2200 × 1125) = 60. Interlacing
    // doubles it, so half the clock still gives 60, and double scan halves it to 30. Any zero
    // input gives 0.
    const Rate rates[] = {
        {148500000, 2200, 1125, 0, 60.0f},
        {74250000, 2200, 1125, XCB_RANDR_MODE_FLAG_INTERLACE, 60.0f},
        {148500000, 2200, 1125, XCB_RANDR_MODE_FLAG_DOUBLE_SCAN, 30.0f},
        {0, 2200, 1125, 0, 0.0f},
        {148500000, 0, 1125, 0, 0.0f},
        {148500000, 2200, 0, 0, 0.0f},
    };
    for (const Rate& r : rates)
        EXPECT_FLOAT_EQ(xrandrRefreshRate(r.clock, r.horizontal, r.vertical, r.flags), r.expected);

    struct Slot {
        const char* text;
        bool ok;
        uint32_t low;
        int32_t high;
    };
    // The domain goes to the high part and bus, device and function to the low part: 10000:00:01.3
    // gives high 0x10000 and low 0x10000 | 1 << 3 | 3 = 0x1000B. Device 0x20 and function 8 are
    // out of range, as is a name that isn't a slot; these fail and leave both outputs at 0.
    const Slot slots[] = {
        {"0000:01:00.0", true, 0x10100, 0},
        {"0000:00:00.0", true, 0x10000, 0},
        {"10000:00:01.3", true, 0x1000B, 0x10000},
        {"0000:01:20.0", false, 0, 0},
        {"0000:01:00.8", false, 0, 0},
        {"card0", false, 0, 0},
    };
    for (const Slot& s : slots) {
        uint32_t low = 0;
        int32_t high = 0;
        EXPECT_EQ(pciSlotLuid(s.text, low, high), s.ok) << s.text;
        EXPECT_EQ(low, s.low) << s.text;
        EXPECT_EQ(high, s.high) << s.text;
    }

    // The common name drops a cardN- prefix and an -A and shortens DisplayPort to DP; other names
    // pass through unchanged.
    const std::pair<const wchar_t*, const wchar_t*> names[] = {
        {L"card0-HDMI-A-1", L"HDMI-1"}, {L"HDMI-A-0", L"HDMI-0"}, {L"DisplayPort-2", L"DP-2"},
        {L"card12-DP-3", L"DP-3"},      {L"HDMI-1", L"HDMI-1"},   {L"DVI-D-1", L"DVI-D-1"},
    };
    for (const auto& [name, common] : names)
        EXPECT_EQ(commonConnectorName(name), common);

    // The kind comes from the name's leading word: eDP counts as DisplayPort, while LVDS and
    // unrelated names have no kind.
    const std::pair<const char*, Connector> kinds[] = {
        {"HDMI-A", Connector::hdmi},   {"HDMI-1", Connector::hdmi},         {"DP-1", Connector::displayPort},
        {"eDP-1", Connector::displayPort}, {"DisplayPort-0", Connector::displayPort}, {"DVI-I-1", Connector::dvi},
        {"VGA-1", Connector::vga},     {"LVDS-1", Connector::unknown},      {"screen", Connector::unknown},
    };
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(connectorFromName(name), kind) << name;
}

} // namespace
