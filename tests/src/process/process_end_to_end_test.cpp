// The real display process under Xvfb, driven as the SDK library drives it:
// the exit codes of its start-up, the reduced server without a device, and on
// a simulated SLM beside the primary monitor the configuration, a pattern on
// the SLM screen byte for byte, the reply to a show that another canvas's
// handle refuses, the quit with its orderly shut-down and a client that goes
// away.

#include "end_to_end_fixture.h"
#include "support/eventually.h"
#include "support/screen_picture.h"
#include "support/ui_shot.h"
#include "support/x_windows.h"
#include "SLMRendererBGFX/data/slm_data.h"

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace {

// The processes whose environment holds this HOME (a run's own), as "pid name".
std::vector<std::string> processesWithHome(const fs::path& home)
{
    const std::string wanted = "HOME=" + home.string();
    std::vector<std::string> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        const std::string variables((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
        if (variables.find('\0' + wanted + '\0') == std::string::npos && variables.rfind(wanted + '\0', 0) != 0)
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        found.push_back(entry.path().filename().string() + " " + name);
    }
    return found;
}

TEST_F(EndToEnd, OptionsThatCannotStartTheProcessEndIt)
{
    const std::string p = std::to_string(port);
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        bool box;
    } cases[] = {
        {{"-nogui", "-instance", "0"}, 30, true},
        {{"-port", "0", "-nogui", "x"}, 30, true},
        // Its low 16 bits are 0: no port at all, never any port.
        {{"-port", "65536", "-nogui", "x"}, 30, true},
        // An option as the last argument has no value.
        {{"-nogui", "-port"}, 30, true},
        // Before the port is looked at.
        {{"-instance", "-1", "-nogui", "x"}, 20, false},
        {{"-port", p, "-instance", "-1", "-nogui", "x"}, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        pixolune_process& run = start(c.arguments);
        EXPECT_EQ(exitCode(), c.exitCode);
        EXPECT_EQ(run.log().find(startedDirectly) != std::string::npos, c.box);
        EXPECT_NE(run.log().find("Product: Pixolune"), std::string::npos);
    }
}

// A display that no X server serves here: neither its socket nor its lock file is there.
std::string absentDisplay()
{
    for (int number = 990;; ++number) {
        const std::string digits = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + digits) && !fs::exists("/tmp/.X" + digits + "-lock"))
            return ":" + digits;
    }
}

// Started where it could not open its X display (by hand over SSH, as a
// service, with a typo), the process ends with 1 before Qt, saying which
// display, whatever platform the user's settings ask Qt for: its windows are
// X windows, so Qt runs on xcb (on a Wayland desktop too, where Qt's Wayland
// platform is not installed), or on the offscreen platform of the tests,
// which keeps the process from nothing but the X display it needs.
TEST_F(EndToEnd, WithoutItsXDisplayTheProcessEndsWith1NamingTheDisplay)
{
    const std::string absent = absentDisplay();
    const std::string present = std::getenv("DISPLAY");
    const std::string p = std::to_string(port);
    const std::vector<std::string> onSlm{"-nogui", "-port", p, "-slm", simulated_slm::query};
    const std::string ends = ". The process ends with 1.";
    const std::string offscreenLeaks = OFFSCREEN_LEAK_OPTIONS + fromProgramFolder(OFFSCREEN_LEAK_SUPPRESSIONS).string();
    const std::string notSet = "Cannot open an X display: DISPLAY is not set" + ends;
    const struct {
        std::vector<std::string> environment;
        bool displayUnset;
        std::vector<std::string> arguments;
        int exitCode;
        // Empty: none.
        std::string line;
        // A client shows a pattern and quits.
        bool serves = false;
    } cases[] = {
        {{}, true, {"-port", p}, 1, notSet},
        {{"DISPLAY="}, false, {"-port", p}, 1, "Cannot open an X display: DISPLAY is empty" + ends},
        {{"DISPLAY=" + absent}, false, {"-port", p}, 1,
         "Cannot open the X display \"" + absent + "\" named by DISPLAY" + ends},
        {{}, false, {"-port", p, "-display", absent}, 1,
         "Cannot open the X display \"" + absent + "\" named by -display" + ends},
        {{"QT_QPA_PLATFORM=wayland;xcb"}, true, {"-port", p}, 1, notSet},
        {{"QT_QPA_PLATFORM=xcb;wayland"}, true, {"-port", p}, 1, notSet},
        {{"QT_QPA_PLATFORM=offscreen"}, true, onSlm, 1, notSet},
        {{"QT_QPA_PLATFORM=wayland;offscreen"}, true, onSlm, 1, notSet},
        {{}, true, {"-platform", "offscreen", "-nogui", "-port", p, "-slm", simulated_slm::query}, 1, notSet},
        // Each ends after Qt has started.
        {{}, true, {"-instance", "-1", "-display", present}, 20, ""},
        {{"QT_QPA_PLATFORM=offscreen", offscreenLeaks}, false, {"-instance", "-1"}, 20, ""},
        {{offscreenLeaks}, false, {"-instance", "-1", "-platform", "offscreen"}, 20, ""},
        {{"QT_QPA_PLATFORM=wayland"}, false, onSlm, 0, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.environment) + (c.displayUnset ? " without DISPLAY " : " ") +
                     ::testing::PrintToString(c.arguments));
        environment = c.environment;
        unset = c.displayUnset ? std::vector<std::string>{"DISPLAY"} : std::vector<std::string>{};
        // There, so that a crash would leave its report.
        const fs::path dumps = folder / ("home" + std::to_string(starts + 1)) / "Veltrano" / "Crash Dumps";
        fs::create_directories(dumps);
        pixolune_process& run = start(c.arguments, true);
        if (c.serves) {
            if (auto sdk = configuredClient()) {
                EXPECT_EQ(showSmallPattern(*sdk), "id 1 shown error 0");
                EXPECT_TRUE(sdk->quit());
            }
        }
        EXPECT_EQ(exitCode(), c.exitCode);
        const std::string log = run.log();
        EXPECT_NE(log.find("Product: Pixolune"), std::string::npos) << log;
        if (c.line.empty()) {
            EXPECT_EQ(log.find("X display"), std::string::npos) << log;
        } else {
            EXPECT_EQ(run.output(), c.line + "\n");
            EXPECT_NE(log.find("[ERR] " + c.line + "\n"), std::string::npos) << log;
        }
        EXPECT_TRUE(fs::is_empty(dumps));
        EXPECT_EQ(run.output().find("Application Terminated"), std::string::npos) << run.output();
    }
}

// Started by hand (the box is shown, not answered on stderr) without a
// port, the process waits in its message box; SIGTERM ends it as the box's
// OK button would.
TEST_F(EndToEnd, SigtermAnswersTheMessageBoxOfAMissingPort)
{
    environment = {"PIXOLUNE_NONINTERACTIVE=0"};
    pixolune_process& run = start({"-nogui", "-port", "0"});
    // The box's light face with its dark text drawn on it.
    QImage shown;
    ASSERT_TRUE(eventually([&] {
        const std::optional<x_windows::place> box = x_windows::find_place("Pixolune");
        shown = box ? screenPicture(box->x, box->y, box->width, box->height) : QImage();
        return !shown.isNull() && qGray(shown.pixel(2, 2)) > 200 && darkestGrey(shown, shown.rect()) < 100;
    }, patience, 20ms)) << "no message box came up";
    saveUiShot(shown, QStringLiteral("process-missing-port-box"));
    EXPECT_TRUE(run.running());

    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(), 30);
    EXPECT_NE(run.log().find("The message box \"Pixolune\" is answered \"OK\" as the process ends."), std::string::npos)
        << run.log();
}

TEST_F(EndToEnd, WithoutAMatchingDeviceTheReducedServerAnswersAtOnceAndEndsWith40)
{
    // "-nogui" in the last place, as an unattended start may put it.
    pixolune_process& run = start({"-port", std::to_string(port), "-slm", "name:nothing", "-gpu", "name:geforce",
                                   "-instance", "3", "-nogui"});
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    EXPECT_TRUE(sdk->ping());
    ASSERT_TRUE(sdk->load_from_memory(5, SLMData::Grayscale8, 4, 2, 4, std::vector<uint8_t>(8, 9),
                                      SLMData::ShowAfterLoading));
    const auto loaded = sdk->receive<sdk_client::handle_state>();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->handle_id, 5u);
    EXPECT_EQ(describe(sdk->show(5)).rfind("id 5 ", 0), 0u);
    EXPECT_EQ(describe(sdk->configure()), "0x0 0Hz 0");
    EXPECT_TRUE(sdk->sees_end());
    EXPECT_EQ(exitCode(), 40);
    const std::string log = run.log();
    EXPECT_NE(log.find("Product: Pixolune"), std::string::npos);
    EXPECT_NE(log.find("No device found matching all critera."), std::string::npos);
    // The adapter selector counts only once a device was found.
    EXPECT_EQ(log.find("Try to select GPU"), std::string::npos);
}

TEST_F(EndToEnd, APortAbove65535ServesItsLow16Bits)
{
    const int held = bound_loopback_socket(4464);
    if (held < 0)
        GTEST_SKIP() << "another program holds port 4464";
    ::close(held);
    start({"-port", "70000", "-slm", "name:nothing", "-nogui", "x"});
    auto sdk = connect(4464);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(describe(sdk->configure()), "0x0 0Hz 0");
    EXPECT_EQ(exitCode(), 40);
}

TEST_F(EndToEnd, OnTheSimulatedSlmAShownPatternIsOnItsScreenByteForByte)
{
    pixolune_process& run = startOnSlm({"-gapi", "opengl"});
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
    EXPECT_EQ(showPattern(*sdk, simulated_slm::width, simulated_slm::height), "id 1 shown error 0");
    const std::vector<uint8_t> pixels = pattern(simulated_slm::width, simulated_slm::height);

    const std::vector<uint8_t> screen = slmScreen();
    ASSERT_FALSE(screen.empty());
    const auto loaded = [&](int x, int y) { return pixels[size_t(y) * simulated_slm::width + size_t(x)]; };
    EXPECT_EQ(pixelsNotGrey(screen, loaded), 0u);

    ASSERT_TRUE(sdk->quit());
    EXPECT_TRUE(sdk->sees_end());
    EXPECT_EQ(exitCode(), 0);
    const std::string log = run.log();
    std::vector<size_t> at;
    for (const char* line : {"Start the server...", "Quitting process, waiting for message loop.",
                             "Close preview window.", "Close SLM.", "Release devices."})
        at.push_back(log.find(line));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()) && at.back() != std::string::npos);
}

// The configuration is answered once the SLM window has its size, so a
// layout sent at once is laid out on the whole SLM.
TEST_F(EndToEnd, ACanvasLayoutSentRightAfterTheConfigurationIsLaidOutOnTheSlm)
{
    startOnSlm();
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
    sdk->set_patience(patience);
    const auto layout = sdk->set_canvases({QUORVEL::Canvas{1, 0, 0, 960, 540}}, 0);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->failed);
    std::string canvases;
    for (const QUORVEL::Canvas& canvas : layout->canvases)
        canvases += std::to_string(canvas.id) + ": " + std::to_string(canvas.x) + "," + std::to_string(canvas.y) +
                    " " + std::to_string(canvas.width) + "x" + std::to_string(canvas.height) + "; ";
    EXPECT_EQ(canvases, "0: 0,0 1920x1080; 1: 0,0 960x540; ");
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// Canvas 1 holds handle 2, which a show on canvas 0 is refused with 24:
// the reply reads the same whether canvas 1 shows the handle or has drawn it
// again. With the SLM window closed a repaint's drawing never reaches the
// screen, so the handle stays on its way there (10) until it is shown again.
// The reply carries each duration from waiting for rendering on: those of
// the handle's last Visible.
TEST_F(EndToEnd, AShowRefusedWith24ReadsTheSameWhileTheHoldingCanvasDrawsTheHandleAgain)
{
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const int half = simulated_slm::width / 2;
    const auto layout = sdk->set_canvases({{0, 0, 0, half, simulated_slm::height}, {1, half, 0, half, 540}});
    ASSERT_TRUE(layout && !layout->failed);
    ASSERT_TRUE(sdk->load_from_memory(2, SLMData::Grayscale8, 64, 64, 64, pattern(64, 64)));
    ASSERT_EQ(describe_shown(sdk->show(2, 0, 1)), "id 2 shown error 0");

    const auto liveState = [&] {
        message_datahandle_update_v1 look;
        look.handle_id = 2;
        const auto state = sdk->update(look);
        return state ? int(state->state) : -1;
    };
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "drawn again, the SLM window closed" : "shown");
        if (closed) {
            ASSERT_TRUE(sdk->process_action(1));
            ASSERT_TRUE(eventually([&] { return liveState() == SLMData::WaitingToBecomeVisible; }, patience, 20ms));
        } else {
            // A repaint draws the handle again every 100 ms: it is on its way
            // to the screen again (10) until that frame is presented.
            ASSERT_TRUE(eventually([&] { return liveState() == SLMData::Visible; }, patience, 20ms));
        }
        const auto reply = sdk->show(2, 0, 0);
        EXPECT_EQ(describe(reply), "id 2 state 11 error 24");
        ASSERT_TRUE(reply);
        for (size_t stage = 7; stage < stage_duration_count; ++stage)
            EXPECT_GE(reply->durations[stage], 0) << "stage " << stage + 1;
    }
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// 33-pixel tiles on a canvas 1920 x 16000: 59 x 485 tiles, four vertices
// each, far beyond what 16-bit indices reach. The tiles are laid out column
// by column, so from the 34th column on every tile on the screen lies beyond
// vertex 65,535.
TEST_F(EndToEnd, ATiledPatternOfMoreThan65536VerticesShowsEveryTile)
{
    startOnSlm();
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
    sdk->set_patience(patience);
    constexpr uint8_t level = 100;
    ASSERT_TRUE(sdk->load_from_memory(1, SLMData::Grayscale8, 33, 33, 33, std::vector<uint8_t>(33 * 33, level)));
    const auto canvases = sdk->set_canvases({QUORVEL::Canvas{0, 0, 0, simulated_slm::width, 16000}});
    ASSERT_TRUE(canvases);
    EXPECT_FALSE(canvases->failed);
    EXPECT_EQ(describe_shown(sdk->show(1, SLMData::PresentTiledCentered)), "id 1 shown error 0");

    const std::vector<uint8_t> screen = slmScreen();
    ASSERT_FALSE(screen.empty());
    const size_t differing = size_t(std::count_if(screen.begin(), screen.end(), [](uint8_t v) { return v != level; }));
    EXPECT_EQ(differing, 0u);
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(EndToEnd, OpenGlEsEndsStartUpWith51)
{
    pixolune_process& run = startOnSlm({"-gapi", "opengles"});
    EXPECT_EQ(exitCode(), 51);
    EXPECT_NE(run.log().find("The selected graphics API is not supported."), std::string::npos);
    EXPECT_EQ(run.log().find("Start the server..."), std::string::npos);
}

// Each thread of the process sleeps at one of `samples` looks or more.
// How often a thread gave up the processor of its own accord; -1 when gone.
long voluntarySwitches(const fs::path& task)
{
    std::ifstream status(task / "status");
    std::string key;
    long count = -1;
    while (status >> key)
        if (key == "voluntary_ctxt_switches:" && status >> count)
            break;
    return count;
}

// A thread that spins is never seen asleep and never yields by itself. On a
// loaded machine a thread that does sleep can be caught runnable at every
// sample, so its own yields count too. A thread that ends meanwhile (the
// read thread of a link that has just ended) does not spin.
// The names of the threads that neither slept nor yielded; empty when none.
std::string threadsThatNeverSlept(pid_t pid, int samples)
{
    struct seen {
        bool asleep = false;
        long firstSwitches = -1, lastSwitches = -1;
        int lastSample = -1;
        std::string name;
    };
    std::map<std::string, seen> threads;
    for (int i = 0; i < samples; ++i) {
        std::error_code error;
        for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            std::ifstream stat(task.path() / "stat");
            std::string line;
            std::getline(stat, line);
            const size_t name_end = line.rfind(')');
            if (name_end == std::string::npos || name_end + 2 >= line.size())
                continue;
            seen& thread = threads[task.path().filename()];
            thread.asleep |= line[name_end + 2] != 'R';
            thread.lastSample = i;
            thread.name = line.substr(0, name_end + 1);
            thread.lastSwitches = voluntarySwitches(task.path());
            if (thread.firstSwitches < 0)
                thread.firstSwitches = thread.lastSwitches;
        }
        std::this_thread::sleep_for(10ms);
    }
    if (threads.empty())
        return "no threads";
    std::string spinning;
    for (const auto& [id, thread] : threads) {
        if (!thread.asleep && thread.lastSwitches <= thread.firstSwitches && thread.lastSample == samples - 1)
            spinning += thread.name + " ";
    }
    return spinning;
}

TEST_F(EndToEnd, AClientThatLeavesLeavesTheProcessIdleAndEndable)
{
    pixolune_process& run = startOnSlm();
    {
        auto sdk = connect(port);
        ASSERT_TRUE(sdk);
        EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
        // Once a pattern is visible the render thread has built its shaders.
        EXPECT_EQ(showSmallPattern(*sdk), "id 1 shown error 0");
    }
    ASSERT_TRUE(run.logged("connection::serve(): listen failed.", patience));
    EXPECT_TRUE(run.running());
    EXPECT_EQ(threadsThatNeverSlept(run.pid(), 50), "") << "process " << run.pid();
    run.signal(SIGTERM);
    EXPECT_EQ(exitCode(), 0);
}

} // namespace

// Where no D-Bus session bus is set (a bare X server, a remote X session),
// D-Bus's autolaunch would start one for the process (Qt's D-Bus, GTK's
// accessibility bridge under Qt's GTK theme), and on it GTK's accessibility
// bus and its registry: the process ends and leaves none of them running.
TEST_F(EndToEnd, WithoutASessionBusTheProcessLeavesNothingRunning)
{
    environment = {"XDG_CURRENT_DESKTOP=GNOME"};
    unset = {"DBUS_SESSION_BUS_ADDRESS", "NO_AT_BRIDGE"};
    pixolune_process& run = startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    // The preview, with its GTK theme.
    ASSERT_TRUE(sdk->show_preview_at(100, 100, 640, 400));
    ASSERT_TRUE(eventually([] { return x_windows::find("SLM Preview").has_value(); }, patience, 20ms));
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
    std::vector<std::string> left;
    EXPECT_TRUE(eventually([&] { return (left = processesWithHome(run.home())).empty(); }, patience, 100ms))
        << ::testing::PrintToString(left);
}
