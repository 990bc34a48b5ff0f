/*
 * Tests the simulated display system against descriptions written as text. The descriptions are
 * parsed into adapters, outputs, monitors, screens, modes and display paths, and each test
 * compares what the system reports with hand-written tables. Later tests change modes and paths,
 * inject faults, read the call log from several threads, and check what reaches the program's log
 * file. The last test checks how the environment variable chooses between a simulated system and
 * the xrandr one.
 */
#include "edid.h"
#include "edid_builder.h"
#include "platform/active_display_system.h"
#include "platform/xrandr_display_system.h"
#include "process/support/log.h"
#include "sim_fixture.h"
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace edid::platform;

namespace {

// The log of the whole test program, open before any simulation exists.
class LogFile : public ::testing::Environment {
public:
    // Registered as a global environment, so one log file is open before any test builds a
    // simulation, and messages from every test collect in it.
    void SetUp() override
    {
        // The process id in the name keeps test programs that run at the same time from sharing
        // one file.
        path = std::filesystem::temp_directory_path() / ("sim_log_" + std::to_string(::getpid()) + ".log");
        open_log_file(path.wstring());
    }
    void TearDown() override
    {
        close_log_file();
        std::filesystem::remove(path);
    }
    static std::string contents() { return file_text(path); }
    static inline std::filesystem::path path;
};
::testing::Environment* const logFile = ::testing::AddGlobalTestEnvironment(new LogFile);

// Each search resumes one character after the last hit, so overlapping matches count: "aa" is
// found 3 times in "aaaa".
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A desktop monitor with a TARVO-2.1 beside it on one adapter, and a SOLV-2
// on a second adapter cloned onto the desktop monitor.
const char* const twoAdapters = R"(# two adapters, a primary monitor and two SLMs
adapter gpu0 pci=10DE:2504 subsys=87C11043 rev=A1 luid=0xC6A1:2 vram=12288 desc="NVIDIA GeForce RTX 3060"
adapter igpu pci=8086:9BC8 shared desc="Intel(R) UHD Graphics 630"
monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
monitor solv adapter=igpu connector=DP edid-file=solv2.edid
screen  desk 1920x1080@60 at 0,0 primary
screen  slm  1920x1080@60 at 1920,0
screen  solv 1920x1080@60 at 0,0
modes    slm 1920x1080@60 1280x720@59.94
rawmodes slm 1920x1080@60 1280x720@59.94 3840x2160@30
)";

// Writes the built EDID as solv2.edid before loading twoAdapters from disk, because the
// description's edid-file statement names that file.
class SimulatedDisplays : public SimFolder {
protected:
    void SetUp() override
    {
        SimFolder::SetUp();
        EdidBlockSpec spec;
        spec.manufacturerId = "QVR";
        spec.productCode = 0x9518;
        spec.serialNumber = 937420001;
        spec.monitorName = "QV SOLV-2";
        const auto block = EdidBuildBlock(spec);
        solvEdid.assign(block.begin(), block.end());
        // Grows the built block to 256 bytes. The final check of AdaptersOutputsAndMonitors can
        // then show that the monitor reports every byte of the file, not just the base block.
        solvEdid.resize(256, 0x70); // an extension block travels along
        write("solv2.edid", std::string(solvEdid.begin(), solvEdid.end()));
        system = SimulatedDisplaySystem::fromFile(write("displays.sim", twoAdapters));
        // An empty error means the description parsed. A fatal failure here makes gtest skip the
        // test body.
        ASSERT_EQ(system->error(), "");
    }

    std::vector<uint8_t> solvEdid;
    std::shared_ptr<SimulatedDisplaySystem> system;
};

TEST_F(SimulatedDisplays, AdaptersOutputsAndMonitors)
{
    const std::vector<Adapter> adapters = system->adapters();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].name, L"gpu0");
    EXPECT_EQ(adapters[0].description, L"NVIDIA GeForce RTX 3060");
    EXPECT_EQ(pciIdText(adapters[0]), L"PCI\\VEN_10DE&DEV_2504&SUBSYS_87C11043&REV_A1");
    // The vram value is in MiB: 12288 shifted left by 20 is 12 GiB in bytes.
    EXPECT_EQ(adapters[0].dedicatedVideoMemory, 12288ull << 20);
    EXPECT_EQ(adapters[0].luidLowPart, 0xC6A1u);
    EXPECT_EQ(adapters[0].luidHighPart, 2);
    // The igpu line gives no subsys or rev, so both read as zeros in the PCI id text.
    EXPECT_EQ(pciIdText(adapters[1]), L"PCI\\VEN_8086&DEV_9BC8&SUBSYS_00000000&REV_00");
    // Without luid=, the low part is the adapter's 1-based place among the adapter lines, and igpu
    // is the second.
    EXPECT_EQ(adapters[1].luidLowPart, 2u) << "its place in the file";
    EXPECT_TRUE(adapters[1].sharedMemory);

    struct OutputRow {
        std::wstring name, adapter;
        Connector connector;
        std::wstring monitor, source;
    };
    // Output names count per connector kind across the whole machine, so igpu's DP becomes DP-2
    // after gpu0's DP-1. Sources count across the machine in monitor order.
    const OutputRow expectedOutputs[] = {
        {L"DP-1", L"gpu0", Connector::displayPort, L"desk", L"CRTC-0"},
        {L"HDMI-1", L"gpu0", Connector::hdmi, L"slm", L"CRTC-1"},
        {L"DP-2", L"igpu", Connector::displayPort, L"solv", L"CRTC-2"},
    };
    const std::vector<Output> outputs = system->outputs();
    ASSERT_EQ(outputs.size(), std::size(expectedOutputs));
    for (size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(outputs[i].name, expectedOutputs[i].name);
        EXPECT_EQ(outputs[i].adapter, expectedOutputs[i].adapter);
        EXPECT_EQ(outputs[i].connector, expectedOutputs[i].connector);
        EXPECT_EQ(outputs[i].monitor, expectedOutputs[i].monitor);
        EXPECT_EQ(outputs[i].source, expectedOutputs[i].source);
    }

    const std::vector<Monitor> monitors = system->monitors();
    ASSERT_EQ(monitors.size(), 3u);
    struct EdidRow {
        std::wstring id, output, description;
        const char* manufacturer;
        uint16_t product;
        uint32_t serial;
    };
    const EdidRow expectedMonitors[] = {
        {L"desk", L"DP-1", L"DELL U2720Q", "DEL", 0x4123, 7},
        {L"slm", L"HDMI-1", L"QV TARVO-2.1", "QVR", 0x8132, 123},
        {L"solv", L"DP-2", L"QV SOLV-2", "QVR", 0x9518, 937420001},
    };
    // Monitors come in description order. desk and slm get their EDID fields from the monitor
    // line, and solv gets its fields from the EDID file.
    for (size_t i = 0; i < monitors.size(); ++i) {
        const Monitor& m = monitors[i];
        const EdidRow& want = expectedMonitors[i];
        EXPECT_EQ(m.id, want.id);
        EXPECT_EQ(m.output, want.output);
        EXPECT_EQ(m.description, want.description);
        EXPECT_TRUE(m.attachedToDesktop);
        ASSERT_GE(m.edid.size(), EdidBlockSize);
        EXPECT_TRUE(EdidIsValid(m.edid.data())) << i;
        std::string manufacturer;
        EXPECT_EQ(EdidGetManufacturerId(m.edid.data(), manufacturer), want.manufacturer);
        EXPECT_EQ(EdidGetProductCode(m.edid.data()), want.product);
        EXPECT_EQ(EdidGetSerialNumber(m.edid.data()), want.serial);
    }
    EXPECT_EQ(monitors[2].edid, solvEdid) << "every byte the monitor reports";
}

TEST_F(SimulatedDisplays, ScreensModesAndPaths)
{
    const std::vector<Screen> screens = system->screens();
    ASSERT_EQ(screens.size(), 3u);
    // Fields in order are output, x, y, width, height and primary. solv sits at 0,0 like desk, and
    // only desk carries the primary flag.
    const Screen expected[] = {
        {L"DP-1", 0, 0, 1920, 1080, true},
        {L"HDMI-1", 1920, 0, 1920, 1080, false},
        {L"DP-2", 0, 0, 1920, 1080, false},
    };
    for (size_t i = 0; i < screens.size(); ++i) {
        EXPECT_EQ(screens[i].output, expected[i].output);
        EXPECT_EQ(screens[i].x, expected[i].x);
        EXPECT_EQ(screens[i].y, expected[i].y);
        EXPECT_EQ(screens[i].width, expected[i].width);
        EXPECT_EQ(screens[i].height, expected[i].height);
        EXPECT_EQ(screens[i].primary, expected[i].primary);
    }

    const DisplayMode fullHd{1920, 1080, 60};
    const DisplayMode hd{1280, 720, 59.94f};
    EXPECT_EQ(system->currentMode(L"HDMI-1"), fullHd);
    EXPECT_EQ(system->modes(L"HDMI-1"), (std::vector<DisplayMode>{fullHd, hd}));
    EXPECT_EQ(system->rawModes(L"HDMI-1"), (std::vector<DisplayMode>{fullHd, hd, DisplayMode{3840, 2160, 30}}));
    // A monitor with no modes or rawmodes lines offers only its screen's mode, in both lists.
    EXPECT_EQ(system->modes(L"DP-1"), std::vector<DisplayMode>{fullHd}) << "the screen's mode";
    EXPECT_EQ(system->rawModes(L"DP-1"), std::vector<DisplayMode>{fullHd}) << "the offered modes";
    // An unknown output has no current mode and an empty mode list.
    EXPECT_FALSE(system->currentMode(L"DP-9"));
    EXPECT_TRUE(system->modes(L"DP-9").empty());

    struct PathRow {
        const wchar_t *source, *adapter, *output, *monitor;
        bool active;
    };
    // Each output is paired with every source of its adapter. gpu0's two outputs times two sources
    // give four rows, and igpu gives one. A row is active only where that source drives the
    // output.
    const PathRow expectedPaths[] = {
        {L"CRTC-0", L"gpu0", L"DP-1", L"desk", true},    {L"CRTC-1", L"gpu0", L"DP-1", L"desk", false},
        {L"CRTC-0", L"gpu0", L"HDMI-1", L"slm", false},  {L"CRTC-1", L"gpu0", L"HDMI-1", L"slm", true},
        {L"CRTC-2", L"igpu", L"DP-2", L"solv", true},
    };
    const std::vector<DisplayPath> paths = system->paths();
    ASSERT_EQ(paths.size(), std::size(expectedPaths));
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i].source, expectedPaths[i].source) << i;
        EXPECT_EQ(paths[i].adapter, expectedPaths[i].adapter) << i;
        EXPECT_EQ(paths[i].output, expectedPaths[i].output) << i;
        EXPECT_EQ(paths[i].monitor, expectedPaths[i].monitor) << i;
        EXPECT_EQ(paths[i].active, expectedPaths[i].active) << i;
    }
}

TEST_F(SimulatedDisplays, ModeChangesChangeTheStateAndAreLogged)
{
    // The log is compared whole below, so the calls made while loading the description are dropped
    // first.
    system->callLog()->clear();
    // 1280x720 is offered only at 59.94. That rate is within half a hertz of the request, so the
    // mode is set and the offered rate is stored.
    EXPECT_TRUE(system->setMode(L"HDMI-1", DisplayMode{1280, 720, 60})) << "59.94 is the nearest rate";
    EXPECT_EQ(system->currentMode(L"HDMI-1"), (DisplayMode{1280, 720, 59.94f}));
    EXPECT_EQ(system->screens()[1].width, 1280u);
    EXPECT_FALSE(system->setMode(L"HDMI-1", DisplayMode{3840, 2160, 30})) << "only in the raw list";
    EXPECT_FALSE(system->setMode(L"HDMI-1", DisplayMode{1920, 1080, 50})) << "no rate within half a hertz";
    EXPECT_FALSE(system->setMode(L"DP-9", DisplayMode{1920, 1080, 60}));
    EXPECT_EQ(system->currentMode(L"HDMI-1"), (DisplayMode{1280, 720, 59.94f}));
    system->adapters();
    system->monitors();
    system->outputs();
    system->rawModes(L"DP-2");
    system->paths();

    // Every call is logged in order, refused ones too. Modes are written as WxH@rate with the rate
    // as the caller gave it, so the first entry shows 60, not 59.94.
    const std::vector<std::string> expected = {
        "setMode HDMI-1 1280x720@60", "currentMode HDMI-1",        "screens",
        "setMode HDMI-1 3840x2160@30", "setMode HDMI-1 1920x1080@50", "setMode DP-9 1920x1080@60",
        "currentMode HDMI-1",         "adapters",                  "monitors",
        "outputs",                    "rawModes DP-2",             "paths",
    };
    EXPECT_EQ(system->callLog()->entries(), expected);
}

// Three monitors on one adapter: the desktop monitor and an SLM cloned on
// one source, a spare monitor off the desktop; two sources free.
const char* const cloneOnOneSource = R"(
adapter gpu pci=10DE:2504 desc="GPU"
monitor desk  adapter=gpu connector=DP   id=DEL product=1 name="DESK"
monitor slm   adapter=gpu connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1"
monitor spare adapter=gpu connector=DVI  id=ABC product=2
screen desk 1920x1080@60 at 0,0 primary
screen slm  1920x1080@60 at 0,0
modes spare 1024x768@60
)";

// A compact view of a lit screen that leaves out height and the primary flag.
struct Lit {
    std::wstring output;
    int32_t x, y;
    uint32_t width;
};

std::vector<Lit> litScreens(DisplaySystem& system)
{
    std::vector<Lit> lit;
    for (const Screen& s : system.screens())
        lit.push_back(Lit{s.output, s.x, s.y, s.width});
    return lit;
}

bool operator==(const Lit& a, const Lit& b)
{
    return a.output == b.output && a.x == b.x && a.y == b.y && a.width == b.width;
}

// Copies each wide character to a char so that the output name shows in failure messages.
std::ostream& operator<<(std::ostream& out, const Lit& l)
{
    return out << std::string(l.output.begin(), l.output.end()) << "@" << l.x << "," << l.y << "w" << l.width;
}

// Builds an active path on adapter "gpu" with no monitor, so a path is identified here by its
// source and output alone.
DisplayPath path(const wchar_t* source, const wchar_t* output)
{
    return DisplayPath{source, L"gpu", output, L"", true};
}

// In cloneOnOneSource, slm has a screen at desk's place, so it shares CRTC-0. spare has no screen
// line, so it starts off the desktop.
TEST_F(SimFolder, PathChangesMoveOutputsBetweenSources)
{
    SimulatedDisplaySystem system(parse(cloneOnOneSource));
    ASSERT_EQ(system.error(), "");
    EXPECT_EQ(system.outputs()[1].source, L"CRTC-0") << "a clone shares its source";
    EXPECT_EQ(litScreens(system), (std::vector<Lit>{{L"DP-1", 0, 0, 1920}, {L"HDMI-1", 0, 0, 1920}}));
    EXPECT_FALSE(system.monitors()[2].attachedToDesktop);

    struct Step {
        const char* what;
        std::vector<DisplayPath> paths;
        std::vector<Lit> screens;
    };
    // The steps build on each other. In the first step, HDMI-1 moves to x 1920, right of desk's
    // 1920 width. In the third, DVI-1 lands at 3840 (1920 + 1920), with the width 1024 from its
    // modes line. In the fourth, HDMI-1 keeps its place while the outputs without a path go dark.
    const Step steps[] = {
        {"the clone gets a source of its own, right of the desktop",
         {path(L"CRTC-0", L"DP-1"), path(L"CRTC-1", L"HDMI-1")},
         {{L"DP-1", 0, 0, 1920}, {L"HDMI-1", 1920, 0, 1920}}},
        {"moved to another free source it keeps its place",
         {path(L"CRTC-0", L"DP-1"), path(L"CRTC-2", L"HDMI-1")},
         {{L"DP-1", 0, 0, 1920}, {L"HDMI-1", 1920, 0, 1920}}},
        {"a monitor off the desktop comes on with its first offered mode",
         {path(L"CRTC-0", L"DP-1"), path(L"CRTC-2", L"HDMI-1"), path(L"CRTC-1", L"DVI-1")},
         {{L"DP-1", 0, 0, 1920}, {L"HDMI-1", 1920, 0, 1920}, {L"DVI-1", 3840, 0, 1024}}},
        {"outputs without an active path go off", {path(L"CRTC-2", L"HDMI-1")}, {{L"HDMI-1", 1920, 0, 1920}}},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(system.applyPaths(step.paths)) << step.what;
        EXPECT_EQ(litScreens(system), step.screens) << step.what;
    }
    // After the last step desk is off the desktop, and the primary flag is not handed to the
    // remaining screen.
    EXPECT_FALSE(system.monitors()[0].attachedToDesktop);
    for (const Screen& s : system.screens())
        EXPECT_FALSE(s.primary) << "the primary output went off";
    // Entries 0 to 2 are the outputs, screens and monitors calls above, so the first applyPaths is
    // at 3. It lists each path as source:output.
    EXPECT_EQ(system.callLog()->entries().back(), "screens");
    EXPECT_EQ(system.callLog()->entries()[3], "applyPaths CRTC-0:DP-1 CRTC-1:HDMI-1");
}

TEST_F(SimFolder, PathChangesThatCannotBeMadeChangeNothing)
{
    SimulatedDisplaySystem system(parse(cloneOnOneSource));
    const std::vector<Lit> before = litScreens(system);
    // The three path sets use an unknown source, an unknown output, and one output on two sources.
    const std::vector<std::vector<DisplayPath>> refused = {
        {path(L"CRTC-9", L"DP-1")},
        {path(L"CRTC-0", L"DP-9")},
        {path(L"CRTC-0", L"DP-1"), path(L"CRTC-1", L"DP-1")},
    };
    for (const auto& paths : refused)
        EXPECT_FALSE(system.applyPaths(paths));
    // This monitor has neither a screen nor a modes line, so there is no mode to light it with.
    SimulatedDisplaySystem noModes(parse("adapter gpu pci=1:2 desc=G\nmonitor m adapter=gpu connector=DP id=ABC product=1\n"));
    EXPECT_FALSE(noModes.applyPaths({path(L"CRTC-0", L"DP-1")})) << "a monitor without any mode";
    // The refused calls left the layout as it was.
    EXPECT_EQ(litScreens(system), before);
    // The full current list, inactive rows included, is accepted and changes nothing.
    EXPECT_TRUE(system.applyPaths(system.paths())) << "the current paths, applied again";
    EXPECT_EQ(litScreens(system), before);
}

TEST_F(SimFolder, InjectedFaultsRefuseChangesForAsLongAsTheyHold)
{
    // times=1 refuses one call and is then used up. apply-paths, given without times, refuses the
    // call that follows.
    SimulatedDisplaySystem system(parse(std::string(cloneOnOneSource) + "fault set-mode times=1\nfault apply-paths\n"));
    ASSERT_EQ(system.error(), "");
    EXPECT_FALSE(system.setMode(L"DP-1", DisplayMode{1920, 1080, 60}));
    EXPECT_TRUE(system.setMode(L"DP-1", DisplayMode{1920, 1080, 60})) << "used up";
    const std::vector<Lit> before = litScreens(system);
    EXPECT_FALSE(system.applyPaths({path(L"CRTC-0", L"DP-1"), path(L"CRTC-1", L"HDMI-1")}));
    EXPECT_EQ(litScreens(system), before);
}

// One thread switches HDMI-1 between two modes while three read screens and paths. A width from
// one mode paired with the height of the other would show a read that saw half a change.
TEST_F(SimulatedDisplays, CallsFromManyThreads)
{
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i)
            system->setMode(L"HDMI-1", i % 2 ? DisplayMode{1920, 1080, 60} : DisplayMode{1280, 720, 59.94f});
    });
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const Screen slm = system->screens()[1];
                if (!((slm.width == 1920 && slm.height == 1080) || (slm.width == 1280 && slm.height == 720)))
                    torn = true;
                system->paths();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(torn);
}

// capacity + 1 entries are added, so the oldest, "0", is dropped and "1" through capacity remain.
TEST(CallLog, KeepsTheLatestCalls)
{
    CallLog log;
    for (size_t i = 0; i <= CallLog::capacity; ++i)
        log.add(std::to_string(i));
    const std::vector<std::string> entries = log.entries();
    ASSERT_EQ(entries.size(), CallLog::capacity);
    EXPECT_EQ(entries.front(), "1");
    EXPECT_EQ(entries.back(), std::to_string(CallLog::capacity));
}

// The log is shared by the whole program, yet the in-use line appears once, however many systems
// the tests before this one built. Each error line names the text name given to parse, the line
// number and the reason.
TEST_F(SimFolder, InUseIsLoggedOnceAndErrorsEveryTime)
{
    SimulatedDisplaySystem first(parse(cloneOnOneSource));
    // An adapter statement with no name lacks its one required word.
    SimulatedDisplaySystem second(parse("adapter"));
    SimulatedDisplaySystem third(parse("bogus"));
    const std::string log = LogFile::contents();
    EXPECT_EQ(count(log, "[INF] Simulated displays in use: "), 1u) << log;
    EXPECT_EQ(count(log, "[ERR] Simulated displays: sim.txt:1: adapter needs 1 word(s)\n"), 1u) << log;
    EXPECT_EQ(count(log, "[ERR] Simulated displays: sim.txt:1: unknown statement \"bogus\"\n"), 1u) << log;
}

// With the variable naming a file, activeDisplaySystem builds a simulated system and keeps
// returning it. Resetting to nullptr drops that choice, so with the variable unset the next call
// picks the xrandr system.
TEST_F(SimFolder, TheEnvironmentChoosesTheSimulation)
{
    const std::filesystem::path file = write("env.sim", cloneOnOneSource);
    ::setenv(simulatedDisplaysVariable, file.c_str(), 1);
    setActiveDisplaySystem(nullptr);
    const std::shared_ptr<DisplaySystem> chosen = activeDisplaySystem();
    EXPECT_NE(std::dynamic_pointer_cast<SimulatedDisplaySystem>(chosen), nullptr);
    EXPECT_EQ(chosen->monitors().size(), 3u);
    EXPECT_EQ(activeDisplaySystem(), chosen) << "kept";

    ::unsetenv(simulatedDisplaysVariable);
    setActiveDisplaySystem(nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<XrandrDisplaySystem>(activeDisplaySystem()), nullptr);

    auto installed = std::make_shared<SimulatedDisplaySystem>(parse(cloneOnOneSource));
    // An installed system is returned as it is, whatever the environment.
    setActiveDisplaySystem(installed);
    EXPECT_EQ(activeDisplaySystem(), installed);
    // Cleared so that later tests make their own choice.
    setActiveDisplaySystem(nullptr);
}

} // namespace
