// The detection on a real Wayland desktop: weston with Xwayland on the test's
// X server, two outputs side by side, and a kernel with a desk monitor on
// DisplayPort and the SLM on HDMI. weston's x11 backend names its outputs
// "screen0" and "screen1"; the tests rename them as a compositor on the
// kernel's connectors names them, unless a test is about the names.

#include "device_detection.h"
#include "display_mode_control.h"
#include "edid_fixtures.h"
#include "fake_clock.h"
#include "kernel_tree.h"
#include "platform/active_display_system.h"
#include "platform/wayland_outputs.h"
#include "platform/xrandr_display_system.h"
#include "process/support/text_encoding.h"
#include "support/silent_wayland_socket.h"
#include "support/wayland_desktop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace edid::platform;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool mentions(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class WaylandDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id in the log's name keeps concurrent runs of the suite on one machine from
        // writing to the same file.
        desktop = new wayland_desktop(2, 1920, 1080, fs::temp_directory_path() / ("weston_" + std::to_string(::getpid()) + ".log"), 60s);
        // The detection's connections are its own; the desktop stays the
        // test's X server's.
        if (desktop->ready())
            ::setenv("WAYLAND_DISPLAY", desktop->wayland_display().c_str(), 1);
    }
    // Unsetting WAYLAND_DISPLAY keeps later suites in the same process from reaching a socket
    // whose compositor has just been deleted.
    static void TearDownTestSuite()
    {
        delete desktop;
        ::unsetenv("WAYLAND_DISPLAY");
    }

    // Each test fails at once with this message when the shared desktop did not start, instead of
    // failing later in its own checks. The names variable maps weston's "screen0" and "screen1"
    // onto the kernel connectors DP-1 and HDMI-A-1, so the two outputs can be tied to the fake
    // kernel tree built below.
    void SetUp() override
    {
        ASSERT_TRUE(desktop->ready()) << "weston with Xwayland did not start";
        ::setenv(waylandOutputNamesVariable, "screen0=DP-1;screen1=HDMI-A-1", 1);
        // One display-class PCI device with a single card, whose connectors are the desk monitor
        // on DP-1, the SLM on HDMI-A-1 and an empty DP-2 with no EDID.
        tree.pciDevice("0000:01:00.0", {{"class", "0x030000"}, {"vendor", "0x10de"}, {"device", "0x2504"}});
        tree.card("card0", "0000:01:00.0");
        tree.connector("card0-DP-1", "connected", edidBytes(edidSpec("DEL", 0x4123, "DELL U2720Q", 7)));
        // The last argument of edidSpec is the serial: the SLM test reads back 123 from this EDID.
        tree.connector("card0-HDMI-A-1", "connected", edidBytes(edidSpec("QVR", 0x8132, "QV TARVO-2.1", 123)));
        tree.connector("card0-DP-2", "disconnected", {});
    }
    // Resetting the active display system and clock keeps one test's fakes out of the next, and
    // the names variable is unset because several tests change or remove it themselves.
    void TearDown() override
    {
        DeviceDetectionRelease(&handle, 1);
        setActiveDisplaySystem(nullptr);
        setActiveClock(nullptr);
        ::unsetenv(waylandOutputNamesVariable);
    }

    // The machine's display system on the desktop's Xwayland, active.
    std::shared_ptr<XrandrDisplaySystem> onXwayland()
    {
        // Passing the desktop's X display makes the system read Xwayland rather than the test's
        // own X server; compare the constructor without it in the last test of this file.
        auto system = std::make_shared<XrandrDisplaySystem>(tree.root, true, desktop->x_display());
        setActiveDisplaySystem(system);
        return system;
    }
    // Earlier results are released first, so each call counts afresh. includeAll false counts only
    // SLMs, true also the other monitors (1 against 2 in the SLM test). EXPECT is used because
    // gtest's ASSERT macros only work in functions returning void.
    int32_t detect(bool includeAll)
    {
        DeviceDetectionRelease(&handle, 0);
        EXPECT_EQ(DeviceDetectionStart(&handle, 0, includeAll ? 1 : 0), 1);
        return DeviceDetectionGetDeviceCount(&handle);
    }

    // Shared by every test of the suite; created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static inline wayland_desktop* desktop = nullptr;
    KernelTree tree{fs::temp_directory_path() / ("wayland_sysfs_" + std::to_string(::getpid()))};
    DeviceDetectionHandle handle{};
};

TEST_F(WaylandDesktop, TheCompositorsOutputsAreReadWithTheirPlaces)
{
    // With the names variable set, the compositor's outputs are expected under the kernel's names;
    // 10 s is the patience for the read.
    const WaylandOutputs read = readWaylandOutputs(10s);
    EXPECT_EQ(read.problem, "");
    ASSERT_EQ(read.outputs.size(), 2u);
    std::vector<WaylandOutput> outputs = read.outputs;
    // Sorting by x makes the check independent of the order the compositor lists its outputs in:
    // DP-1 lies at x 0 and HDMI-A-1 at 1920.
    std::sort(outputs.begin(), outputs.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    const std::wstring names[] = {L"DP-1", L"HDMI-A-1"};
    for (size_t i = 0; i < 2; ++i) {
        const WaylandOutput& o = outputs[i];
        EXPECT_EQ(o.name, names[i]);
        EXPECT_EQ(o.make, L"weston-X11");
        EXPECT_EQ(o.x, int32_t(1920 * i));
        EXPECT_EQ(o.y, 0);
        EXPECT_EQ(o.width, 1920);
        EXPECT_EQ(o.height, 1080);
        EXPECT_EQ(o.modeWidth, 1920);
        EXPECT_EQ(o.modeHeight, 1080);
        // 60000 mHz is 60 Hz; with scale 1 and a mode equal to the logical size, isScaled must be
        // false.
        EXPECT_EQ(o.refreshMillihertz, 60000);
        EXPECT_EQ(o.scale, 1);
        EXPECT_FALSE(isScaled(o));
    }
    ::unsetenv(waylandOutputNamesVariable);
    // Without the names variable the outputs keep weston's own names.
    const WaylandOutputs own = readWaylandOutputs(10s);
    ASSERT_EQ(own.outputs.size(), 2u);
    // The inequality of the two comparisons holds when exactly one of the two outputs is
    // "screen0", whichever order they come in.
    EXPECT_TRUE((own.outputs[0].name == L"screen0") != (own.outputs[1].name == L"screen0"));
}

TEST_F(WaylandDesktop, TheSlmIsFoundOnItsXwaylandOutputAndModesAreLeftToTheDesktop)
{
    const std::shared_ptr<XrandrDisplaySystem> system = onXwayland();
    // Only the SLM counts when includeAll is false; the desk monitor on DP-1 is left out.
    ASSERT_EQ(detect(false), 1);
    const DetectedDevice& slm = *DeviceDetectionGetDevice(&handle, 0);
    EXPECT_EQ(slm.info.model, uint32_t(DeviceModelTarvo21));
    EXPECT_EQ(slm.info.serial, 123u);
    EXPECT_EQ(slm.info.flags & DeviceFlagHdmiFromWindows, DeviceFlagHdmiFromWindows);
    const std::vector<wayland_desktop::x_output> xOutputs = wayland_desktop::x_outputs(desktop->x_display());
    // The SLM's kernel connector HDMI-A-1 is mapped to screen1, which lies at x 1920, so the
    // Xwayland output at that x is where the SLM must be reported.
    const auto right = std::find_if(xOutputs.begin(), xOutputs.end(), [](const auto& o) { return o.x == 1920; });
    ASSERT_NE(right, xOutputs.end());
    EXPECT_EQ(slm.gpuName, utf8_to_wide_lossy(right->name)) << "the Xwayland output where the SLM shows";
    EXPECT_EQ(slm.info.x, right->x);
    EXPECT_EQ(slm.info.y, right->y);
    EXPECT_EQ(int(slm.info.width), right->width);
    EXPECT_EQ(int(slm.info.height), right->height);
    EXPECT_EQ(slm.info.refreshRate, 60.0f) << "the compositor's rate, not that of Xwayland's made-up mode";
    EXPECT_EQ(slm.info.currentMode, 0);
    EXPECT_EQ(detect(true), 2) << "the desk monitor too";

    // On Xwayland the desktop owns the modes: setting one of Xwayland's emulated modes and
    // re-applying the current paths are both refused, and the listing afterwards still shows width
    // 1920.
    EXPECT_TRUE(DeviceModesSetByDesktop());
    const std::wstring output = utf8_to_wide_lossy(right->name);
    const std::vector<DisplayMode> modes = system->modes(output);
    ASSERT_GT(modes.size(), 1u) << "Xwayland's emulated modes";
    EXPECT_FALSE(system->setMode(output, modes.back()));
    EXPECT_FALSE(system->applyPaths(system->paths()));
    // The index found in the first listing is reused on a fresh one, so this relies on Xwayland
    // listing its outputs in the same order both times.
    EXPECT_EQ(wayland_desktop::x_outputs(desktop->x_display()).at(size_t(right - xOutputs.begin())).width, 1920)
        << "Xwayland's mode stays";

    const WaylandReport report = system->waylandReport();
    // gtest evaluates the streamed message only when the check fails, so front() is reached only
    // when there is a warning.
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
    // The line gives the name, then make and model in parentheses, the logical size and position,
    // the mode, the scale, and last what it was tied to.
    EXPECT_TRUE(mentions(report.lines, "\"HDMI-A-1\" (weston-X11, none): 1920x1080 at 1920,0, mode 1920x1080, scale 1: "
                                       "kernel connector card0-HDMI-A-1, Xwayland output " +
                                           right->name));
}

TEST_F(WaylandDesktop, WhereNoOutputCanBeTiedTheReportSaysWhy)
{
    // Each row changes the environment one way, and lists parts of the warnings the report must
    // contain.
    struct Row {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> said;
    };
    // The first row leaves weston's own names, so neither output matches a connector and the SLM's
    // connector is reported untied. The other two rows break the connection to the compositor.
    const Row rows[] = {
        {"outputs named by the x11 backend", [] { ::unsetenv(waylandOutputNamesVariable); },
         {"Output \"screen0\" is tied to no monitor: no connected kernel connector is named \"screen0\"",
          "Kernel connector card0-HDMI-A-1 (QVR QV TARVO-2.1) is tied to no output of the compositor"}},
        {"no WAYLAND_DISPLAY", [] { ::unsetenv("WAYLAND_DISPLAY"); },
         {"the compositor's outputs cannot be read: WAYLAND_DISPLAY is not set"}},
        {"a socket where no compositor listens", [] { ::setenv("WAYLAND_DISPLAY", "/nonexistent/wayland-9", 1); },
         {"the compositor at /nonexistent/wayland-9 cannot be reached"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.change();
        // The display system is made after the change, so it sees the changed environment.
        const std::shared_ptr<XrandrDisplaySystem> system = onXwayland();
        // No row can tie an output to a connector, so not even the desk monitor is found.
        EXPECT_EQ(detect(true), 0);
        const WaylandReport report = system->waylandReport();
        for (const std::string& text : row.said)
            EXPECT_TRUE(mentions(report.warnings, text)) << text;
        ::setenv("WAYLAND_DISPLAY", desktop->wayland_display().c_str(), 1);
        ::setenv(waylandOutputNamesVariable, "screen0=DP-1;screen1=HDMI-A-1", 1);
    }
}

// A compositor that takes the connection and never answers.
TEST_F(WaylandDesktop, ACompositorThatDoesNotAnswerCostsThePatienceOnly)
{
    // Accepts connections on this path and never answers; the process id keeps parallel runs
    // apart.
    silent_wayland_socket silent(fs::temp_directory_path() / ("silent-wayland-" + std::to_string(::getpid())));
    ASSERT_TRUE(silent.listening());
    ::setenv("WAYLAND_DISPLAY", silent.path().c_str(), 1);
    // WAYLAND_DISPLAY is restored right after the read, so a failed check below cannot leave the
    // next test pointed at the silent socket.
    const WaylandOutputs read = readWaylandOutputs(200ms);
    ::setenv("WAYLAND_DISPLAY", desktop->wayland_display().c_str(), 1);
    EXPECT_TRUE(read.outputs.empty());
    EXPECT_EQ(read.problem, "the compositor did not answer within 200 ms while listing its globals");
    // A timeout is a cause that may pass, unlike a missing WAYLAND_DISPLAY; the next test relies
    // on this to decide whether to ask again.
    EXPECT_TRUE(read.mayPass);
}

// A compositor busy when the detection first asks it (at log-in) is asked
// again on a later pass, a few seconds on, and the SLM is found then; within
// those seconds no pass asks again, so that a stuck compositor costs the
// detection one patience in a few seconds. A lasting cause, and a read that
// succeeded, stand until Xwayland's outputs change.
TEST_F(WaylandDesktop, AReadThatFailedForACauseThatMayPassIsTriedAgainOnALaterPass)
{
    // The fake clock lets sleep() move time forward without waiting, so the seconds between passes
    // cost nothing.
    const auto clock = std::make_shared<FakeClock>();
    setActiveClock(clock);
    // A relative WAYLAND_DISPLAY is resolved under XDG_RUNTIME_DIR, so this is the real
    // compositor's socket for answer_as.
    const fs::path compositor = fs::path(std::getenv("XDG_RUNTIME_DIR")) / desktop->wayland_display();
    const auto nothing = [](silent_wayland_socket&) {};
    const auto silent = [](silent_wayland_socket& socket) { ::setenv("WAYLAND_DISPLAY", socket.path().c_str(), 1); };
    const auto answering = [&](silent_wayland_socket& socket) {
        ::setenv("WAYLAND_DISPLAY", socket.path().c_str(), 1);
        EXPECT_TRUE(socket.answer_as(compositor));
    };
    struct Row {
        const char* what;
        std::function<void(silent_wayland_socket&)> first; // the compositor as the first pass finds it
        std::function<void(silent_wayland_socket&)> then;  // and as the second one does,
        std::chrono::seconds later;               // this much later
        int firstConnections, secondConnections;  // to the silent socket in each pass
        int32_t firstFound, secondFound;
    };
    // Traced by the table: a stuck compositor is connected to once, not again after 1 s, and again
    // after 5 s. A missing WAYLAND_DISPLAY is a lasting cause, so the answering socket later is
    // never tried and nothing is found. A read that succeeded stands after the compositor goes
    // away: the SLM is found in both passes and the socket is not connected to.
    const Row rows[] = {
        {"a compositor that answers its second connection only", silent, answering, 5s, 1, 0, 0, 1},
        {"a stuck compositor, a second later", silent, nothing, 1s, 1, 0, 0, 0},
        {"a stuck compositor, a few seconds later", silent, nothing, 5s, 1, 1, 0, 0},
        {"no WAYLAND_DISPLAY, then one", [](silent_wayland_socket&) { ::unsetenv("WAYLAND_DISPLAY"); }, answering, 5s, 0, 0, 0, 0},
        {"a compositor that answered, then went away", answering,
         [](silent_wayland_socket& socket) {
             fs::remove(socket.path());
             ::setenv("WAYLAND_DISPLAY", "/nonexistent/wayland-9", 1);
         },
         5s, 0, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new listening socket at the same path for each row, so its count of connections starts
        // at zero.
        silent_wayland_socket socket(fs::temp_directory_path() / ("busy-wayland-" + std::to_string(::getpid())));
        ASSERT_TRUE(socket.listening());
        onXwayland();
        row.first(socket);
        EXPECT_EQ(detect(false), row.firstFound) << "the first pass";
        EXPECT_EQ(socket.connections(), row.firstConnections) << "the first pass";
        row.then(socket);
        // Moving the fake clock forward between the passes decides whether the second pass may ask
        // the compositor again.
        clock->sleep(row.later);
        EXPECT_EQ(detect(false), row.secondFound) << "the second pass";
        EXPECT_EQ(socket.connections(), row.secondConnections) << "the second pass";
        ::setenv("WAYLAND_DISPLAY", desktop->wayland_display().c_str(), 1);
    }
}

// The test's own X server is no Xwayland: a compositor that WAYLAND_DISPLAY
// names (nested in it, as here) has nothing to say about its outputs.
TEST_F(WaylandDesktop, OnAnXServerOfItsOwnTheCompositorIsNotAsked)
{
    // Without an X display the system uses the test's own X server, which is not Xwayland. So the
    // desktop does not own the modes, and the report has neither lines nor warnings, although
    // WAYLAND_DISPLAY names a working compositor.
    auto system = std::make_shared<XrandrDisplaySystem>(tree.root, true);
    setActiveDisplaySystem(system);
    EXPECT_FALSE(DeviceModesSetByDesktop());
    detect(true);
    const WaylandReport report = system->waylandReport();
    EXPECT_TRUE(report.lines.empty());
    EXPECT_TRUE(report.warnings.empty());
}

} // namespace
