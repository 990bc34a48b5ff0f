// The real display process started without a device query: it asks the
// user in the device selection dialog, on a machine whose SLM lies off the
// place where the dialog opens (centred on a 5120x1440 screen, between the
// desk monitor at 0,0 and the SLM at 3200,0), so that the auto-start
// countdown runs as on a desk, and serves the device it took.

#include "end_to_end_fixture.h"
#include "support/device_block.h"
#include "support/file_text.h"
#include "SLMRendererBGFX/platform/desktop_capture.h"
#include "SLMRendererBGFX/platform/native_window.h"

#include <QDir>
#include <QImage>

// Xlib's macros (None, Bool, Status) must come after googletest's names.
#include <X11/Xlib.h>

#include <signal.h>

#include <cstring>
#include <optional>
#include <thread>

namespace {

constexpr char machine[] = R"(# A desk monitor, and a TARVO-2.1 off the screen's centre.
adapter gpu0 pci=10DE:2504 luid=0xC6A1 vram=12288 desc="NVIDIA GeForce RTX 3060"
monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk 1920x1080@60 at 0,0 primary
screen  slm  1920x1080@60 at 3200,0
)";
// The harness's screen for this test (its CMake entry sets it).
constexpr int screenWidth = 5120, screenHeight = 1440;
constexpr int compactHeight = 280;
const QRgb titleBarBlue = qRgb(8, 85, 164), background = qRgb(33, 33, 33);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

Display* display()
{
    return static_cast<Display*>(nativeWindowDisplay());
}

// The shown top-level window over the screen's centre: the dialog.
std::optional<Rect> dialogOnScreen()
{
    Display* x = display();
    if (!x)
        return std::nullopt;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Rect> found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes window{};
        if (!XGetWindowAttributes(x, children[i], &window) || window.map_state != IsViewable ||
            window.override_redirect)
            continue;
        const bool central = window.x <= screenWidth / 2 && window.x + window.width > screenWidth / 2 &&
                             window.y <= screenHeight / 2 && window.y + window.height > screenHeight / 2;
        if (central)
            found = Rect{window.x, window.y, window.width, window.height};
    }
    XFree(children);
    return found;
}

QImage capture(const Rect& area)
{
    QImage image(area.width, area.height, QImage::Format_RGB888);
    std::vector<uint8_t> pixels(size_t(area.width) * size_t(area.height) * 3);
    if (!captureDesktop(area.x, area.y, area.width, area.height, false, pixels.data()))
        return {};
    for (int row = 0; row < area.height; ++row)
        std::memcpy(image.scanLine(row), &pixels[size_t(row) * size_t(area.width) * 3], size_t(area.width) * 3);
    return image;
}

// Something drawn on the dialog's dark background in its lower half, below
// the title bar: a device row.
bool showsARow(const Rect& dialog)
{
    const QImage lower = capture({dialog.x, dialog.y + dialog.height / 2, dialog.width, dialog.height / 2});
    for (int y = 0; y < lower.height(); ++y)
        for (int x = 0; x < lower.width(); ++x)
            if (lower.pixel(x, y) != background)
                return true;
    return false;
}

// Waits until the dialog is on screen with its title bar and a device row
// drawn; its place.
std::optional<Rect> dialogWithARow()
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const std::optional<Rect> dialog = dialogOnScreen()) {
            const QImage corner = capture({dialog->x + 8, dialog->y + 8, 1, 1});
            if (!corner.isNull() && corner.pixel(0, 0) == titleBarBlue && showsARow(*dialog))
                return dialog;
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// The dialog as the screen shows it, saved among the window tests' pictures.
void saveDialogShot(const QImage& screen, const Rect& dialog, const QString& name)
{
    QDir().mkpath(QStringLiteral(PIXOLUNE_UI_SHOTS_DIR));
    const QImage shot = screen.copy(dialog.x, dialog.y, dialog.width, dialog.height);
    EXPECT_TRUE(shot.save(QStringLiteral(PIXOLUNE_UI_SHOTS_DIR "/") + name + QStringLiteral(".png")));
}

class DeviceSelectionEndToEnd : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        ASSERT_TRUE(display());
        ASSERT_EQ(DisplayWidth(display(), DefaultScreen(display())), screenWidth);
        ASSERT_EQ(DisplayHeight(display(), DefaultScreen(display())), screenHeight);
        environment.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
        ini = folder / "config" / "Veltrano" / "EDID Device Detection" / "Pixolune.ini";
    }

    // The process asked for the port alone, with `settings` as its ini
    // file (none when nullopt).
    pixolune_process& startAsking(const std::optional<std::string>& settings)
    {
        fs::remove(ini);
        if (settings) {
            fs::create_directories(ini.parent_path());
            std::ofstream(ini) << *settings;
        }
        return start({"-port", std::to_string(port)}, false, machine);
    }

    // The device block of the log, once it is written; empty when not.
    std::string deviceBlockText(pixolune_process& run)
    {
        if (!run.logged(device_block_start, patience))
            return {};
        return device_block(run.log()).value_or("");
    }

    fs::path ini;
};

TEST_F(DeviceSelectionEndToEnd, TheCountdownTakesTheSlmAndTheProcessServesIt)
{
    const struct {
        std::optional<std::string> settings;
        std::string delayAfterwards;
        QString shot;
    } cases[] = {
        {"AutoStart=2000\n", "AutoStart=2000", QStringLiteral("device-selection-countdown")},
        // The default delay, 3 s.
        {std::nullopt, "AutoStart=3000", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delayAfterwards);
        port = unused_loopback_port();
        pixolune_process& run = startAsking(c.settings);

        const std::optional<Rect> dialog = dialogWithARow();
        ASSERT_TRUE(dialog) << "no dialog with a device row came up";
        // The compact form, counting down since the row came. The dialog
        // hides before it takes the device, and the device block is written
        // after that: a screenshot that shows it was taken before the block.
        const QImage screen = capture({0, 0, screenWidth, screenHeight});
        EXPECT_EQ(dialog->height, compactHeight);
        EXPECT_EQ(screen.pixel(dialog->x + 8, dialog->y + 8), titleBarBlue);
        // The rest of the screen is empty.
        if (!c.shot.isEmpty())
            saveDialogShot(screen, *dialog, c.shot);

        const std::string block = deviceBlockText(run);
        EXPECT_NE(block.find("TARVO-2.1"), std::string::npos) << block;
        EXPECT_NE(block.find("Screen X:   3200"), std::string::npos) << block;

        auto sdk = connect(port);
        ASSERT_TRUE(sdk);
        EXPECT_EQ(describe(sdk->configure()), "1920x1080 60Hz 8e-06");
        EXPECT_EQ(showSmallPattern(*sdk), "id 1 shown error 0");

        const std::string settings = file_text(ini);
        EXPECT_NE(settings.find(c.delayAfterwards), std::string::npos) << settings;
        EXPECT_NE(settings.find("GraphicsAPI=Direct3D11"), std::string::npos) << settings;
        ASSERT_TRUE(sdk->quit());
        EXPECT_EQ(exitCode(), 0);
    }
}

// A settings file of 256 MiB that says "no countdown": too large to be
// ours, it is not read (the dialog counts down from the default 3 s), not
// overwritten, and the process serves the device it took.
TEST_F(DeviceSelectionEndToEnd, ASettingsFileOverOneMiBIsNeitherReadNorOverwritten)
{
    const std::string first = "AutoStart=0\n";
    fs::remove(ini);
    fs::create_directories(ini.parent_path());
    std::ofstream(ini) << first;
    // The rest is a hole of zeros: no disk space is taken.
    constexpr uintmax_t size = uintmax_t(256) << 20;
    fs::resize_file(ini, size);
    const fs::file_time_type written = fs::last_write_time(ini);
    pixolune_process& run = start({"-port", std::to_string(port)}, false, machine);

    const std::optional<Rect> dialog = dialogWithARow();
    ASSERT_TRUE(dialog) << "no dialog with a device row came up";
    EXPECT_EQ(dialog->height, compactHeight);
    // The countdown's line under the title (the buttons beside it have white edges).
    const auto countingDown = [&] {
        const QImage line = capture({dialog->x + 300, dialog->y + 100, 600, 24});
        for (int y = 0; y < line.height(); ++y)
            for (int x = 0; x < line.width(); ++x)
                if (line.pixel(x, y) != titleBarBlue)
                    return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool shown = false;
    while (!(shown = countingDown()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(shown) << "no countdown";
    saveDialogShot(capture({0, 0, screenWidth, screenHeight}), *dialog,
                   QStringLiteral("device-selection-oversized-settings"));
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
    pixolune_process& run = startAsking("AutoStart=0\n");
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

} // namespace
