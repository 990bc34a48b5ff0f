// The real display process started without a device query: it asks the
// user in the device selection dialog, on the harness's 3840x1200 screen
// with the desk monitor at 0,0 and the SLM right beside it, where the
// dialog opens centred on the SLM's left edge. The countdown takes the SLM,
// the process serves it, and the settings are kept in a fresh home; closed
// from outside with the dialog's System Information window open, the
// process ends without a device.

#include "end_to_end_fixture.h"
#include "support/device_block.h"
#include "support/eventually.h"
#include "support/file_text.h"
#include "support/screen_picture.h"
#include "support/ui_shot_file.h"
#include "support/silent_wayland_socket.h"
#include "support/wayland_desktop.h"
#include "support/x_windows.h"
#include "SLMRendererBGFX/platform/native_window.h"

#include <QImage>

// Xlib's macros (None, Bool, Status) must come after googletest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

namespace {

// A desk monitor, and a TARVO-2.1 with its left edge at `slmX`.
std::string machine(int slmX)
{
    return R"(# A desk monitor, and a TARVO-2.1 beside it.
adapter gpu0 pci=10DE:2504 luid=0xC6A1 vram=12288 desc="NVIDIA GeForce RTX 3060"
monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk 1920x1080@60 at 0,0 primary
screen  slm  1920x1080@60 at )" +
           std::to_string(slmX) + ",0\n";
}
constexpr int screenWidth = 3840, screenHeight = 1200;
constexpr int compactHeight = 280;
const QRgb titleBarBlue = qRgb(8, 85, 164), background = qRgb(33, 33, 33);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

Display* display()
{
    return static_cast<Display*>(nativeWindowDisplay());
}

// The shown top-level windows: those a window manager would manage, or the
// override-redirect ones (the SLM window), with their WM_CLASS names.
struct TopLevel {
    Rect place;
    std::string className;
};
std::vector<TopLevel> shownTopLevels(bool overrideRedirect)
{
    std::vector<TopLevel> found;
    Display* x = display();
    if (!x)
        return found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes window{};
        if (!XGetWindowAttributes(x, children[i], &window) || window.map_state != IsViewable ||
            bool(window.override_redirect) != overrideRedirect)
            continue;
        TopLevel shown{{window.x, window.y, window.width, window.height}, {}};
        XClassHint hint{};
        if (XGetClassHint(x, children[i], &hint)) {
            shown.className = hint.res_class ? hint.res_class : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        found.push_back(shown);
    }
    XFree(children);
    return found;
}

// The shown top-level window over the screen's centre: the dialog.
std::optional<Rect> dialogOnScreen()
{
    std::optional<Rect> found;
    for (const TopLevel& window : shownTopLevels(false)) {
        const Rect& r = window.place;
        if (r.x <= screenWidth / 2 && r.x + r.width > screenWidth / 2 && r.y <= screenHeight / 2 &&
            r.y + r.height > screenHeight / 2)
            found = r;
    }
    return found;
}

QImage capture(const Rect& area)
{
    return screenPicture(area.x, area.y, area.width, area.height);
}

// Something drawn on the dark background of the dialog's lower half, below
// its title bar: a device row.
bool showsARow(const QImage& lower)
{
    for (int y = 0; y < lower.height(); ++y)
        for (int x = 0; x < lower.width(); ++x)
            if (lower.pixel(x, y) != background)
                return true;
    return false;
}

// Each look at the screen takes a capture: asked every 20 ms.
constexpr auto screenPause = 20ms;

// Waits until the dialog is on screen with its title bar and a device row
// drawn; its place.
std::optional<Rect> dialogWithARow()
{
    std::optional<Rect> dialog;
    const bool shown = eventually([&] {
        dialog = dialogOnScreen();
        if (!dialog)
            return false;
        const QImage corner = capture({dialog->x + 8, dialog->y + 8, 1, 1});
        return !corner.isNull() && corner.pixel(0, 0) == titleBarBlue &&
               showsARow(capture({dialog->x, dialog->y + dialog->height / 2, dialog->width, dialog->height / 2}));
    }, patience, screenPause);
    return shown ? dialog : std::nullopt;
}

// The countdown's text drawn in the title bar, below the title, in a
// picture of the dialog.
bool countingDown(const QImage& dialog)
{
    if (dialog.isNull() || dialog.pixel(8, 8) != titleBarBlue)
        return false;
    const QImage strip = dialog.copy(dialog.width() / 2 - 300, 90, 600, 35);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (strip.pixel(x, y) != titleBarBlue)
                return true;
    return false;
}

void saveShot(const QImage& image, const QString& name)
{
    EXPECT_TRUE(image.save(uiShotFile(name)));
}

class DeviceSelectionEndToEnd : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        ASSERT_TRUE(display());
        ASSERT_EQ(DisplayWidth(display(), DefaultScreen(display())), screenWidth);
        ASSERT_EQ(DisplayHeight(display(), DefaultScreen(display())), screenHeight);
    }

    // The process asked for the port alone on the machine with the SLM at
    // `slmX`, in a fresh home without ".config", its settings folder a
    // folder that does not exist yet, or holding `settings` as its ini file.
    // `paddedTo` makes the ini file that long, the rest a hole of zeros
    // that takes no disk space. `desktop`: more variables, "NAME=value".
    pixolune_process& startAsking(int slmX, const std::optional<std::string>& settings, uintmax_t paddedTo = 0,
                                  const std::vector<std::string>& desktop = {})
    {
        config = folder / ("config" + std::to_string(starts + 1)) / "xdg";
        ini = config / "Veltrano" / "EDID Device Detection" / "Pixolune.ini";
        if (settings) {
            fs::create_directories(ini.parent_path());
            std::ofstream(ini) << *settings;
            if (paddedTo)
                fs::resize_file(ini, paddedTo);
        }
        environment = desktop;
        environment.push_back("XDG_CONFIG_HOME=" + config.string());
        pixolune_process& run = start({"-port", std::to_string(port)}, false, machine(slmX));
        home = folder / ("home" + std::to_string(starts));
        return run;
    }

    // The device block of the log, once it is written; empty when not.
    std::string deviceBlockText(pixolune_process& run)
    {
        if (!run.logged(device_block_start, patience))
            return {};
        return device_block(run.log()).value_or("");
    }

    fs::path config, ini, home;
};

// The dialog opens centred on the screen, so at 1920,0 its centre lies on
// the SLM's left edge and at 1980,0 just beside it; in neither place is
// the dialog on the SLM's screen.
TEST_F(DeviceSelectionEndToEnd, TheCountdownTakesTheSlmBesideTheDesktopAndTheProcessServesIt)
{
    const struct {
        int slmX;
        std::optional<std::string> settings;
        std::string delayAfterwards;
        QString shot;
    } cases[] = {
        // Default settings in a fresh home: the file is made, folders and all.
        {1920, std::nullopt, "AutoStart=3000", QString()},
        {1980, std::nullopt, "AutoStart=3000", QString()},
        // A delay no settings page offers counts down as the default does.
        {1920, "AutoStart=2147483648\n", "AutoStart=3000", QString()},
        {1980, "AutoStart=2000\n", "AutoStart=2000", QStringLiteral("device-selection-countdown")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "SLM at " << c.slmX << ",0, " << c.settings.value_or("no settings"));
        port = unused_loopback_port();
        pixolune_process& run = startAsking(c.slmX, c.settings);
        ASSERT_FALSE(fs::exists(home / ".config"));

        const std::optional<Rect> dialog = dialogWithARow();
        ASSERT_TRUE(dialog) << "no dialog with a device row came up";
        // The compact form, counting down since the row came. The dialog
        // hides before it takes the device, and the device block is written
        // after that: a picture that shows it was taken before the block.
        // The check and the saved picture are one capture, so a slow run
        // cannot see the dialog gone between them.
        QImage shown;
        EXPECT_TRUE(eventually([&] {
            shown = capture(*dialog);
            return countingDown(shown);
        }, patience, screenPause));
        EXPECT_EQ(dialog->height, compactHeight);
        saveShot(shown, c.shot.isEmpty() ? QStringLiteral("device-selection-countdown-at-%1").arg(c.slmX) : c.shot);

        const std::string block = deviceBlockText(run);
        EXPECT_NE(block.find("TARVO-2.1"), std::string::npos) << block;
        EXPECT_NE(block.find("Screen X:   " + std::to_string(c.slmX)), std::string::npos) << block;

        auto sdk = connect(port);
        ASSERT_TRUE(sdk);
        EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
        EXPECT_EQ(showSmallPattern(*sdk), "id 1 shown error 0");
        // The SLM window stands on the SLM's screen.
        std::vector<std::string> slmWindows;
        for (const TopLevel& window : shownTopLevels(true))
            if (window.place == Rect{c.slmX, 0, 1920, 1080})
                slmWindows.push_back(window.className);
        EXPECT_EQ(slmWindows, std::vector<std::string>{"bgfx"});

        const std::string settings = file_text(ini);
        EXPECT_NE(settings.find(c.delayAfterwards + "\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("GraphicsAPI=Direct3D11"), std::string::npos) << settings;
        // Folders made for the settings are the user's alone.
        if (!c.settings) {
            for (const fs::path& made : {config, config / "Veltrano", ini.parent_path()})
                EXPECT_EQ(fs::status(made).permissions() & (fs::perms::group_all | fs::perms::others_all),
                          fs::perms::none)
                    << made;
        }
        ASSERT_TRUE(sdk->quit());
        EXPECT_EQ(exitCode(), 0);
    }
}

// The dialog as its own pixels show it on the X server `server` names,
// titled as it is; a null picture while there is none.
QImage dialogOn(const std::string& server)
{
    const std::optional<x_windows::shown_window> window =
        x_windows::find_on_screen("Quorvel EDID Device Detection", server);
    if (!window)
        return {};
    const window_pixels::picture shown = window_pixels(window->id, server).read_picture();
    if (shown.pixels.empty())
        return {};
    QImage image(shown.width, shown.height, QImage::Format_RGB32);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            image.setPixel(x, y, shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)]);
    return image;
}

// On a Wayland desktop, whatever its settings ask the toolkits for, the
// dialog is an X window on the process's X display, beside the SLM window,
// and the process serves. GNOME's and XFCE's desktops, and
// QT_QPA_PLATFORMTHEME=gtk3, have Qt start GTK in its GTK theme; GDK_BACKEND
// names the backend GTK must take. The compositor is one that takes
// connections and never answers, where GTK would wait for good, and weston,
// whose Xwayland is the process's display as it is a user's there: GTK on
// Wayland would make the dialog a window of weston's own, not of Xwayland.
TEST_F(DeviceSelectionEndToEnd, OnAWaylandDesktopTheDialogIsOnTheProcessXDisplay)
{
    const std::vector<std::string> settings[] = {
        {"QT_QPA_PLATFORM=wayland"},
        {"XDG_CURRENT_DESKTOP=GNOME"},
        {"XDG_CURRENT_DESKTOP=XFCE"},
        {"QT_QPA_PLATFORMTHEME=gtk3"},
        {"XDG_CURRENT_DESKTOP=GNOME", "GDK_BACKEND=wayland"},
        {"GDK_BACKEND=wayland"},
    };
    const silent_wayland_socket silent(folder / "wayland-0");
    ASSERT_TRUE(silent.listening());
    // Started once the rows on the harness's server are done: its outputs
    // are windows there.
    std::optional<wayland_desktop> weston;
    for (const std::string desktop : {"silent", "weston"}) {
        if (desktop == "weston") {
            weston.emplace(2, 1920, 1080, folder / "weston.log", patience);
            ASSERT_TRUE(weston->ready()) << "weston did not start";
        }
        const std::string waylandDisplay = weston ? weston->wayland_display() : (folder / "wayland-0").string();
        const std::string xDisplay = weston ? weston->x_display() : std::getenv("DISPLAY");
        for (const std::vector<std::string>& asked : settings) {
            SCOPED_TRACE(desktop + " " + ::testing::PrintToString(asked));
            port = unused_loopback_port();
            std::vector<std::string> variables = asked;
            variables.push_back("WAYLAND_DISPLAY=" + waylandDisplay);
            variables.push_back("DISPLAY=" + xDisplay);
            // The server tells of the dialog's map as it comes, so that a
            // dialog gone between two looks at the screen is told from one
            // that never came.
            const titled_window_maps dialogs("Quorvel EDID Device Detection", xDisplay);
            ASSERT_TRUE(dialogs.ready());
            pixolune_process& run = startAsking(1920, std::nullopt, 0, variables);
            QImage shown;
            bool drawn = false;
            EXPECT_TRUE(eventually([&] {
                shown = dialogOn(xDisplay);
                drawn = !shown.isNull() && shown.pixel(8, 8) == titleBarBlue &&
                        showsARow(shown.copy(0, shown.height() / 2, shown.width(), shown.height() / 2));
                return drawn || (dialogs.seen() && !dialogs.shown());
            }, patience, screenPause));
            ASSERT_TRUE(dialogs.seen()) << "no dialog came up on " << xDisplay;
            if (drawn) {
                saveShot(shown, QString::fromStdString("device-selection-on-wayland-desktop-" + desktop));
            } else {
                // Gone before a look saw its row (a loaded machine): the
                // countdown that took the SLM from it had the row.
                std::cout << "The dialog came and went on " << xDisplay << " between two looks at it.\n";
                EXPECT_NE(deviceBlockText(run).find("TARVO-2.1"), std::string::npos) << "the dialog took no SLM";
            }
            auto sdk = connect(port);
            ASSERT_TRUE(sdk);
            EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
            ASSERT_TRUE(sdk->quit());
            EXPECT_EQ(exitCode(), 0);
        }
    }
}

// The names of a process's threads, as ps -L shows them, by thread id.
std::map<pid_t, std::string> threadNames(pid_t pid)
{
    std::map<pid_t, std::string> names;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, names[pid_t(std::stol(task.path().filename().string()))]);
    }
    return names;
}

// Once the dialog has taken the device and a client is served, each of the
// process's own threads is found by a name of its own, and the main thread
// keeps the process's name.
TEST_F(DeviceSelectionEndToEnd, EachThreadOfTheServingProcessHasANameOfItsOwn)
{
    pixolune_process& run = startAsking(1920, "AutoStart=1000\n");
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    ASSERT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");

    const std::map<pid_t, std::string> names = threadNames(run.pid());
    EXPECT_EQ(names.count(run.pid()) ? names.at(run.pid()) : "", "pixolune-proces");
    for (const char* own :
         {"sigterm-watch", "detection", "repaint", "render", "presenter", "process-loop", "link-reader"}) {
        EXPECT_EQ(std::count_if(names.begin(), names.end(), [&](const auto& thread) { return thread.second == own; }),
                  1)
            << own;
    }
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// A settings file of 256 MiB that says "no countdown": too large to be
// ours, it is not read (the dialog counts down from the default 3 s), not
// overwritten, and the process serves the device it took.
TEST_F(DeviceSelectionEndToEnd, ASettingsFileOverOneMiBIsNeitherReadNorOverwritten)
{
    const std::string first = "AutoStart=0\n";
    constexpr uintmax_t size = uintmax_t(256) << 20;
    pixolune_process& run = startAsking(1980, first, size);
    const fs::file_time_type written = fs::last_write_time(ini);

    const std::optional<Rect> dialog = dialogWithARow();
    ASSERT_TRUE(dialog) << "no dialog with a device row came up";
    EXPECT_EQ(dialog->height, compactHeight);
    QImage shown;
    EXPECT_TRUE(eventually([&] {
        shown = capture(*dialog);
        return countingDown(shown);
    }, patience, screenPause)) << "no countdown";
    saveShot(shown, QStringLiteral("device-selection-oversized-settings"));
    const std::string block = deviceBlockText(run);
    EXPECT_NE(block.find("TARVO-2.1"), std::string::npos) << block;
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
    if (residentSizeMeasuresTheProcess) {
        EXPECT_LT(status_bytes(run.pid(), "VmHWM:"), 500 * mib);
    }
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);

    EXPECT_NE(run.log().find("Pixolune.ini\" has 268435456 bytes, more than 1048576: it is neither read nor "
                             "written, the defaults are used."),
              std::string::npos);
    EXPECT_EQ(fs::file_size(ini), size);
    EXPECT_EQ(fs::last_write_time(ini), written);
    std::string start(first.size(), '\0');
    std::ifstream(ini).read(start.data(), std::streamsize(start.size()));
    EXPECT_EQ(start, first);
}

TEST_F(DeviceSelectionEndToEnd, WithoutAutoStartTheFullDialogWaitsForTheUser)
{
    pixolune_process& run = startAsking(1920, "AutoStart=0\n");
    const std::optional<Rect> dialog = dialogWithARow();
    ASSERT_TRUE(dialog) << "no dialog with a device row came up";
    EXPECT_GT(dialog->height, compactHeight);
    // Longer than the longest countdown the settings offer (5 s) would take.
    const auto deadline = std::chrono::steady_clock::now() + 6s;
    while (std::chrono::steady_clock::now() < deadline && run.log().find(device_block_start) == std::string::npos)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(run.log().find(device_block_start), std::string::npos);
    EXPECT_TRUE(dialogOnScreen());

    // Ended as the tray's "Close SLM Window" ends it: no device, and the
    // reduced server stops at once.
    run.signal(SIGTERM);
    EXPECT_EQ(exitCode(), 40);
    const std::string log = run.log();
    EXPECT_NE(log.find(device_block_start + device_block_end), std::string::npos);
}

// SIGTERM while the dialog's System Information window is open, whose loop
// runs inside the dialog's: the process ends as it does without the window.
TEST_F(DeviceSelectionEndToEnd, SigtermWithTheSystemInformationOpenEndsWithoutADevice)
{
    pixolune_process& run = startAsking(1980, "AutoStart=0\n");
    const std::optional<Rect> dialog = dialogWithARow();
    ASSERT_TRUE(dialog) << "no dialog with a device row came up";
    // The "i" button ends the dialog's title bar.
    ASSERT_TRUE(x_windows::click(dialog->x + dialog->width - 20, dialog->y + 20, 1));
    std::optional<Rect> information;
    ASSERT_TRUE(eventually([&] {
        for (const TopLevel& window : shownTopLevels(false))
            if (!(window.place == *dialog))
                information = window.place;
        return information.has_value();
    }, patience, screenPause)) << "no System Information window came up";
    // Its title bar and its white report once it is drawn.
    EXPECT_TRUE(eventually([&] {
        const QImage shown = capture(*information);
        return shown.pixel(8, 8) == titleBarBlue &&
               shown.pixel(shown.width() / 2, shown.height() / 2) == qRgb(255, 255, 255);
    }, patience, screenPause));
    saveShot(capture(*information), QStringLiteral("device-selection-system-information"));

    run.signal(SIGTERM);
    EXPECT_EQ(exitCode(), 40);
    const std::string log = run.log();
    EXPECT_NE(log.find(device_block_start + device_block_end), std::string::npos) << log;
    EXPECT_NE(log.find("Stopped process after device selection was closed."), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(home / "Veltrano" / "Crash Dumps"));
    EXPECT_EQ(run.output().find("double free"), std::string::npos) << run.output();
    EXPECT_NE(file_text(ini).find("AutoStart=0\n"), std::string::npos);
}

} // namespace
