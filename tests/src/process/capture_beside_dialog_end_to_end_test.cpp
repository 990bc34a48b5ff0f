// The preview's "Capture SLM Screen" on a loaded machine: the real process
// under openbox on GNOME's desktop (Qt's GTK theme draws its file dialogs),
// the preview capturing the screen of a 4K SLM, and busy loops on every core,
// three times as many as cores. The user opens "Save Image Data" with the
// keyboard, types a path and presses Return: the dialog paints, and the file
// holds the SLM's picture. The capture must leave the main thread to GTK's
// dialog, whose loop runs on it.

#include "end_to_end_fixture.h"
#include "focused_window.h"

#include "support/eventually.h"
#include "support/file_text.h"
#include "support/screen_picture.h"
#include "support/ui_shot_file.h"
#include "support/window_manager.h"
#include "support/x_windows.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

constexpr int previewX = 100, previewY = 100, previewWidth = 640, previewHeight = 400;

// A desk monitor and a 4K SLM to its right (the test's X screen holds both,
// and has them as its monitors).
constexpr int slmX = 1920, slmWidth = 3840, slmHeight = 2160;
constexpr char machine[] = R"(adapter gpu0 pci=10DE:2504 luid=0xC6A1 vram=12288 desc="NVIDIA GeForce RTX 3060"
monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x9518 name="QV SOLV-2" serial=123
screen  desk 1920x1080@60 at 0,0 primary
screen  slm  3840x2160@60 at 1920,0
)";

// Threads that spin until the object goes.
class BusyLoops {
public:
    explicit BusyLoops(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long spins = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    spins = spins + 1;
            });
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;
    ~BusyLoops()
    {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

class CaptureBesideDialog : public EndToEnd {
protected:
    void TearDown() override
    {
        EndToEnd::TearDown();
        fs::remove_all(shots);
    }

    // Where the file is saved: a path that takes no Shift to type.
    const fs::path shots = fs::temp_directory_path() / ("pixolune-capture-" + std::to_string(::getpid()));
};

TEST_F(CaptureBesideDialog, GtksSaveDialogPaintsAndSavesWhileTheCaptureRunsOnALoadedMachine)
{
    // The desk monitor is the primary one, where the window manager places the dialog.
    const screen_monitors monitors({{"DESK", {0, 0, 1920, 1080}, true}, {"SLM", {slmX, 0, slmWidth, slmHeight}}});
    ASSERT_TRUE(monitors.ready());
    const window_manager manager(folder / "openbox.log", patience);
    ASSERT_TRUE(manager.ready()) << file_text(folder / "openbox.log");
    environment = {"XDG_CURRENT_DESKTOP=GNOME"};
    start({"-nogui", "-port", std::to_string(port), "-slm", "name:solv"}, false, machine);
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    ASSERT_EQ(showPattern(*sdk, slmWidth, slmHeight), "id 1 shown error 0");
    ASSERT_TRUE(sdk->show_preview_at(previewX, previewY, previewWidth, previewHeight));
    // Shown anew, the preview has the keyboard focus on its first control;
    // the mode list is the fifth.
    const std::optional<x_windows::shown_window> preview = focusedWindow("SLM Preview");
    ASSERT_TRUE(preview) << "the preview never had the keyboard focus";
    ASSERT_TRUE(x_windows::press_keys({"Tab", "Tab", "Tab", "Tab", "Down"}));
    {
        // A window over the SLM screen, which only the capture shows.
        constexpr unsigned long marker = 0xFF00FF;
        const unmanaged_window over({slmX, 0, 600, 600}, marker);
        window_pixels shown(preview->id);
        ASSERT_TRUE(eventually(
            [&] {
                const std::vector<uint32_t> pixels = shown.read();
                return std::count(pixels.begin(), pixels.end(), marker) > 100;
            },
            patience, 50ms))
            << "the preview does not capture";
    }

    fs::create_directories(shots);
    const fs::path saved = shots / "shot.png";
    {
        const BusyLoops load(3 * std::max(1u, std::thread::hardware_concurrency()));
        // Tab from the mode list: the save button.
        ASSERT_TRUE(x_windows::press_keys({"Tab", "space"}));
        const std::optional<x_windows::shown_window> dialog = focusedWindow("Save Image Data");
        ASSERT_TRUE(dialog) << "the dialog did not open";
        const x_windows::place& at = dialog->at;
        QImage painted;
        EXPECT_TRUE(eventually(
            [&] {
                painted = screenPicture(std::max(at.x, 0), std::max(at.y, 0), at.width, at.height);
                // Its lower right corner, which the preview on top does not cover.
                return !painted.isNull() && painted.pixelColor(at.width - 10, at.height - 10) != Qt::black;
            },
            patience, 100ms))
            << "the dialog stays black";
        EXPECT_TRUE(painted.save(uiShotFile(QStringLiteral("save-dialog-beside-the-capture-under-load"))));
        ASSERT_TRUE(x_windows::press_keys({"Control_L+a"}) && x_windows::type_text(saved.string()) &&
                    x_windows::press_keys({"Return"}));
        EXPECT_TRUE(eventually([&] { return fs::exists(saved); }, patience, 100ms)) << "nothing saved";
    }
    QImage file;
    ASSERT_TRUE(eventually(
        [&] {
            file = QImage(QString::fromStdString(saved.string()));
            return file.size() == QSize(slmWidth, slmHeight);
        },
        patience, 100ms))
        << "no whole picture saved";
    const std::vector<uint8_t> expected = pattern(slmWidth, slmHeight);
    file = file.convertToFormat(QImage::Format_Grayscale8);
    size_t differing = 0;
    for (int y = 0; y < slmHeight; ++y)
        differing += std::memcmp(file.constScanLine(y), &expected[size_t(y) * slmWidth], slmWidth) != 0;
    EXPECT_EQ(differing, 0u) << "rows differing from the pattern";
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

} // namespace
