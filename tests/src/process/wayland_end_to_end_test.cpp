// The display process on a Wayland desktop, as a user's X programs run there:
// weston with Xwayland (two outputs side by side, on the harness's Xvfb) and
// a kernel whose desk monitor is on DisplayPort and whose SLM is on HDMI.
// weston's x11 backend names its outputs "screen0" and "screen1"; the tests
// name them as a compositor on the kernel's connectors does.

#include "end_to_end_fixture.h"

#include "externals/edid_device_library/edid_fixtures.h"
#include "externals/edid_device_library/kernel_tree.h"
#include "support/eventually.h"
#include "support/silent_wayland_socket.h"
#include "support/wayland_desktop.h"
#include "support/x_server.h"
#include "support/x_windows.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {

class WaylandEndToEnd : public EndToEnd {
protected:
    static void SetUpTestSuite()
    {
        EndToEnd::SetUpTestSuite();
        desktop = new wayland_desktop(2, simulated_slm::width, simulated_slm::height,
                                      fs::temp_directory_path() / ("weston_" + std::to_string(::getpid()) + ".log"),
                                      patience);
    }
    static void TearDownTestSuite() { delete desktop; }

    void SetUp() override
    {
        EndToEnd::SetUp();
        ASSERT_TRUE(desktop->ready()) << "weston with Xwayland did not start";
        kernel = std::make_unique<KernelTree>(folder / "kernel");
        kernel->pciDevice("0000:01:00.0", {{"class", "0x030000"}, {"vendor", "0x10de"}, {"device", "0x2504"}});
        kernel->card("card0", "0000:01:00.0");
        kernel->connector("card0-DP-1", "connected", edidBytes(edidSpec("DEL", 0x4123, "DELL U2720Q", 7)));
        kernel->connector("card0-HDMI-A-1", "connected", edidBytes(edidSpec("QVR", 0x8132, "QV TARVO-2.1", 123)));
        environment = {"DISPLAY=" + desktop->x_display(), "WAYLAND_DISPLAY=" + desktop->wayland_display(),
                       "PIXOLUNE_SYSFS_ROOT=" + kernel->root.string(), names};
        unset = {"PIXOLUNE_SIM_DISPLAYS"};
    }

    // pixolune-list-devices with the process's environment: what it printed.
    std::string listDevices(const std::string& arguments)
    {
        std::string command = "env";
        for (const std::string& variable : environment)
            command += " '" + variable + "'";
        command += " timeout 60 " + fromProgramFolder(LIST_DEVICES_TOOL).string() + " " + arguments + " 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return output;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        ::pclose(pipe);
        return output;
    }

    // Xwayland's output on the right, where weston shows its second output.
    static wayland_desktop::x_output slmOutput()
    {
        for (const wayland_desktop::x_output& o : wayland_desktop::x_outputs(desktop->x_display()))
            if (o.x == simulated_slm::x)
                return o;
        return {};
    }

    static inline wayland_desktop* desktop = nullptr;
    std::unique_ptr<KernelTree> kernel;
    std::string names = "PIXOLUNE_WAYLAND_OUTPUT_NAMES=screen0=DP-1;screen1=HDMI-A-1";
};

TEST_F(WaylandEndToEnd, TheSlmIsListedAndServedOnItsXwaylandOutput)
{
    const std::string listed = listDevices("");
    EXPECT_EQ(listed.rfind("1 device(s)\n", 0), 0u) << listed;
    for (const char* line : {"Name:       QUORVEL TARVO-2.1 SLM\n", "Screen X:   1920\n", "Screen PX:  1920\n"})
        EXPECT_NE(listed.find(line), std::string::npos) << line << listed;
    const std::string debug = listDevices("--debug");
    EXPECT_NE(debug.find("\nWayland desktop: 2 output(s) of the compositor\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("kernel connector card0-HDMI-A-1, Xwayland output " + slmOutput().name), std::string::npos)
        << debug;

    start({"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query, "-gapi", "opengl"});
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
    EXPECT_EQ(showPattern(*sdk, simulated_slm::width, simulated_slm::height), "id 1 shown error 0");
    const std::vector<uint8_t> pixels = pattern(simulated_slm::width, simulated_slm::height);
    drawAll(*sdk);

    // The SLM window as another client of Xwayland finds it.
    const std::string testDisplay = std::getenv("DISPLAY");
    ::setenv("DISPLAY", desktop->x_display().c_str(), 1);
    const std::optional<unsigned long> window = x_windows::find("BGFX");
    const std::optional<x_windows::place> place = x_windows::find_place("BGFX");
    std::vector<uint32_t> shown;
    if (window)
        shown = window_pixels(*window).read();
    ::setenv("DISPLAY", testDisplay.c_str(), 1);
    ASSERT_TRUE(window && place) << "no SLM window on Xwayland";
    const wayland_desktop::x_output output = slmOutput();
    EXPECT_EQ(place->x, output.x);
    EXPECT_EQ(place->y, output.y);
    EXPECT_EQ(place->width, output.width);
    EXPECT_EQ(place->height, output.height);
    ASSERT_EQ(shown.size(), pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        differing += shown[i] != uint32_t(pixels[i]) * 0x010101u;
    EXPECT_EQ(differing, 0u);

    ASSERT_TRUE(sdk->quit());
    EXPECT_TRUE(sdk->sees_end());
    EXPECT_EQ(exitCode(), 0);
}

// Without names that tie weston's outputs to the kernel's connectors, the
// log says which outputs were seen and why no SLM is among them, debug
// logging or not.
TEST_F(WaylandEndToEnd, WhereTheSlmCannotBeTiedTheLogSaysWhy)
{
    environment.pop_back();
    unset.push_back("PIXOLUNE_WAYLAND_OUTPUT_NAMES");
    debugLogging = false;
    start({"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query});
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(describe(sdk->configure()), "0x0 0Hz 0");
    EXPECT_TRUE(sdk->sees_end());
    EXPECT_EQ(exitCode(), 40);
    const std::string log = process->log();
    for (const char* text : {"[INF] Wayland desktop: 2 output(s) of the compositor",
                             "[WRN] Output \"screen1\" is tied to no monitor: no connected kernel connector is named "
                             "\"screen1\" or has an EDID of maker \"weston-X11\" and name \"none\".",
                             "[WRN] Kernel connector card0-HDMI-A-1 (QVR QV TARVO-2.1) is tied to no output of the "
                             "compositor: its monitor is not listed."})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    const std::string listed = listDevices("");
    EXPECT_EQ(listed.rfind("0 device(s)\n", 0), 0u) << listed;
    EXPECT_NE(listed.find("Warning: Kernel connector card0-HDMI-A-1 (QVR QV TARVO-2.1) is tied to no output"),
              std::string::npos)
        << listed;
}

// A compositor busy as the process starts with the session leaves the
// detection's first read unanswered: the device selection asks it again a
// few seconds on, lists the SLM, counts down and serves it.
TEST_F(WaylandEndToEnd, ACompositorBusyAtFirstIsAskedAgainAndTheDialogServesTheSlm)
{
    silent_wayland_socket busy(folder / "wayland-busy");
    ASSERT_TRUE(busy.listening());
    environment.at(1) = "WAYLAND_DISPLAY=" + busy.path().string();
    environment.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
    start({"-port", std::to_string(port)});
    ASSERT_TRUE(eventually([&] { return busy.connections() > 0; }, patience, 20ms)) << "the compositor was not asked";
    ASSERT_TRUE(busy.answer_as(fs::path(std::getenv("XDG_RUNTIME_DIR")) / desktop->wayland_display()));
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
    EXPECT_NE(process->log().find("the compositor did not answer within 1000 ms while listing its globals"),
              std::string::npos);
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// The X server goes away while the process serves on it (the session or its
// compositor ended): the process ends at once with 1, and its log says that
// the X server went away, on an X server of its own as on a Wayland
// desktop's Xwayland, which goes with its compositor.
TEST_F(WaylandEndToEnd, WhenTheXServerGoesAwayTheLogSaysSo)
{
    const std::vector<std::string> onWayland = environment, unsetOnWayland = unset;
    // Qt's GTK theme has GTK handle Xlib's broken connections, as it does
    // on GNOME and XFCE.
    const std::pair<std::string, std::vector<std::string>> rows[] = {
        {"Xvfb", {}}, {"weston", {}}, {"weston", {"QT_QPA_PLATFORMTHEME=gtk3"}}};
    for (const auto& [server, more] : rows) {
        SCOPED_TRACE(server + " " + ::testing::PrintToString(more));
        std::optional<x_server> xvfb;
        std::optional<wayland_desktop> weston;
        if (server == "Xvfb") {
            xvfb.emplace(3840, 1200);
            ASSERT_FALSE(xvfb->name().empty()) << "Xvfb did not start";
            environment = {"DISPLAY=" + xvfb->name()};
            unset = {"WAYLAND_DISPLAY"};
        } else {
            weston.emplace(2, simulated_slm::width, simulated_slm::height, folder / "gone-weston.log", patience);
            ASSERT_TRUE(weston->ready()) << "weston with Xwayland did not start";
            environment = onWayland;
            unset = unsetOnWayland;
            environment.at(0) = "DISPLAY=" + weston->x_display();
            environment.at(1) = "WAYLAND_DISPLAY=" + weston->wayland_display();
        }
        environment.insert(environment.end(), more.begin(), more.end());
        port = unused_loopback_port();
        start({"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query, "-gapi", "opengl"}, xvfb.has_value());
        auto sdk = connect(port);
        ASSERT_TRUE(sdk);
        EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
        EXPECT_EQ(showSmallPattern(*sdk), "id 1 shown error 0");
        xvfb.reset();
        weston.reset();
        EXPECT_EQ(exitCode(), 1);
        EXPECT_TRUE(process->logged("[ERR] The X server went away (its connection broke) while the process served: it "
                                    "ends at once with 1.",
                                    patience))
            << process->log();
    }
}

} // namespace
