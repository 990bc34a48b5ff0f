// The real display process on a Wayland desktop as Debian's users have it:
// weston with its Xwayland, whose screen cannot be read, the simulated SLM on
// weston's second output. The user picks "Capture SLM Screen" in the preview
// and saves with "Save Image Data", by mouse and keyboard: the capture shows
// the SLM picture, the file holds it pixel for pixel wherever no other
// window lies over the SLM screen, and a save into a folder that cannot be
// written is told to the user and the log.

#include "end_to_end_fixture.h"

#include "support/eventually.h"
#include "support/file_text.h"
#include "support/ui_shot_file.h"
#include "support/wayland_desktop.h"
#include "support/window_manager.h"
#include "support/x_windows.h"

#include <QImage>
#include <QRect>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Four greys, clockwise from the top left quadrant.
constexpr std::array<uint8_t, 4> kGreys{30, 90, 160, 220};

uint8_t quadrantGrey(int x, int y)
{
    const bool right = x >= simulated_slm::width / 2, bottom = y >= simulated_slm::height / 2;
    return kGreys[size_t(bottom ? (right ? 2 : 3) : (right ? 1 : 0))];
}

std::vector<uint8_t> quadrants()
{
    std::vector<uint8_t> pixels(size_t(simulated_slm::width) * simulated_slm::height);
    for (int y = 0; y < simulated_slm::height; ++y)
        for (int x = 0; x < simulated_slm::width; ++x)
            pixels[size_t(y) * simulated_slm::width + size_t(x)] = quadrantGrey(x, y);
    return pixels;
}

constexpr int previewX = 100, previewY = 100, previewWidth = 640, previewHeight = 400;

// A window of another X program over the middle of the SLM screen, plain
// red: the capture shows it, the real-time preview does not.
const x_windows::place overTheSlm{simulated_slm::x + (simulated_slm::width - 400) / 2,
                                  simulated_slm::y + (simulated_slm::height - 300) / 2, 400, 300};

class CaptureOnWaylandDesktop : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        desktop = std::make_unique<wayland_desktop>(2, simulated_slm::width, simulated_slm::height,
                                                    folder / "weston.log", patience);
        ASSERT_TRUE(desktop->ready()) << file_text(folder / "weston.log");
        // The process, and this test's clicks, keys and looks at windows, on Xwayland.
        testDisplay = std::getenv("DISPLAY");
        ::setenv("DISPLAY", desktop->x_display().c_str(), 1);
        environment = {"DISPLAY=" + desktop->x_display(), "WAYLAND_DISPLAY=" + desktop->wayland_display()};
        shots = fs::temp_directory_path() / ("pixolune-shots-" + std::to_string(::getpid()));
        fs::create_directories(shots);
    }
    void TearDown() override
    {
        EndToEnd::TearDown();
        desktop.reset();
        ::setenv("DISPLAY", testDisplay.c_str(), 1);
        fs::remove_all(shots);
    }

    // The preview's own window, its pixels as 0xRRGGBB row by row; empty while it is not shown.
    std::vector<uint32_t> previewPixels(const x_windows::shown_window& preview)
    {
        return window_pixels(preview.id).read();
    }

    // Once the compositor has given the window with this title the keyboard
    // focus (it does to a window it shows anew, and back to the window
    // before when one goes), the window; nullopt when it never did.
    static std::optional<x_windows::shown_window> focusedWindow(const std::string& title)
    {
        std::optional<x_windows::shown_window> window;
        if (!eventually(
                [&] { return (window = x_windows::find_on_screen(title)) && x_windows::focused() == window->id; },
                patience, 20ms))
            return std::nullopt;
        return window;
    }

    // The user presses "Save Image Data" (the keyboard focus is on it in the
    // preview), types the file's path into the file dialog and presses Return.
    bool saveAs(const std::string& file)
    {
        return focusedWindow("SLM Preview") && x_windows::press_keys({"space"}) &&
               focusedWindow("Save Image Data") && x_windows::press_keys({"Control_L+a"}) &&
               x_windows::type_text(file) && x_windows::press_keys({"Return"}) &&
               eventually([] { return !x_windows::find_on_screen("Save Image Data"); }, patience, 20ms);
    }

    std::unique_ptr<wayland_desktop> desktop;
    std::string testDisplay;
    fs::path shots;
};

TEST_F(CaptureOnWaylandDesktop, CaptureShowsTheSlmPictureAndSaveWritesItOrSaysWhyNot)
{
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    ASSERT_TRUE(sdk->load_from_memory(1, SLMData::Grayscale8, simulated_slm::width, simulated_slm::height,
                                      simulated_slm::width, quadrants()));
    ASSERT_EQ(describe_shown(sdk->show(1)), "id 1 shown error 0");
    ASSERT_TRUE(sdk->show_preview_at(previewX, previewY, previewWidth, previewHeight));
    // Shown anew, the preview has the keyboard focus on its first control;
    // the mode list is the fifth (fit, 1:1, scale, stay on top).
    const std::optional<x_windows::shown_window> preview = focusedWindow("SLM Preview");
    ASSERT_TRUE(preview) << "the preview never had the keyboard focus";
    ASSERT_TRUE(x_windows::press_keys({"Tab", "Tab", "Tab", "Tab", "Down"}));
    // The capture view, fitted into the preview area below the tool bar and
    // beside the vertical scroll bar, under the note it may show across its
    // top: what it shows at four points, left and right of its middle by
    // `across` and `up` and `down` off it, clockwise from the top left, as
    // greys (-1 for another colour, -2 for red).
    const int middleX = (previewWidth - 16) / 2, middleY = 32 + (previewHeight - 32 - 16) / 2;
    const auto seenAt = [&](const std::vector<uint32_t>& pixels, int across, int up, int down) {
        std::array<int, 4> seen{-1, -1, -1, -1};
        if (pixels.size() != size_t(preview->at.width) * size_t(preview->at.height))
            return seen;
        const int points[4][2] = {{-across, up}, {across, up}, {across, down}, {-across, down}};
        for (size_t i = 0; i < 4; ++i) {
            const uint32_t rgb = pixels[size_t(middleY + points[i][1]) * size_t(preview->at.width) +
                                        size_t(middleX + points[i][0])];
            const int red = int(rgb >> 16 & 0xFF), green = int(rgb >> 8 & 0xFF), blue = int(rgb & 0xFF);
            seen[i] = rgb == 0xFF0000 ? -2 : red == green && green == blue ? red : -1;
        }
        return seen;
    };
    const auto described = [](const std::array<int, 4>& seen) {
        return std::to_string(seen[0]) + " " + std::to_string(seen[1]) + " " + std::to_string(seen[2]) + " " +
               std::to_string(seen[3]);
    };
    const std::array<int, 4> slmPicture{kGreys[0], kGreys[1], kGreys[2], kGreys[3]}, red{-2, -2, -2, -2};
    // The picture is about a third of the SLM's size and its middle lies at
    // most a note's height below the area's: these near points lie within
    // the window over the SLM, and on either side of the picture's middle;
    // the far ones beyond that window.
    const auto near = [&](const std::vector<uint32_t>& pixels) { return seenAt(pixels, 30, -10, 40); };
    const auto far = [&](const std::vector<uint32_t>& pixels) { return seenAt(pixels, 150, -60, 100); };
    std::vector<uint32_t> shown;
    {
        const unmanaged_window over(overTheSlm, 0xFF0000);
        std::array<int, 4> nearby{}, further{};
        EXPECT_TRUE(eventually(
            [&] {
                shown = previewPixels(*preview);
                return (nearby = near(shown)) == red && (further = far(shown)) == slmPicture;
            },
            patience, 50ms))
            << "the capture view shows " << described(nearby) << " near its middle, " << described(further)
            << " further out";
        EXPECT_TRUE(process->logged("Capture SLM Screen: this X server does not let the screen be read; the "
                                    "capture shows the X windows on the SLM screen as the X server stacks them.",
                                    patience));
        if (shown.size() == size_t(preview->at.width) * size_t(preview->at.height)) {
            QImage picture(preview->at.width, preview->at.height, QImage::Format_RGB32);
            for (int y = 0; y < preview->at.height; ++y)
                std::memcpy(picture.scanLine(y), &shown[size_t(y) * size_t(preview->at.width)],
                            size_t(preview->at.width) * 4);
            EXPECT_TRUE(picture.save(uiShotFile(QStringLiteral("preview-capture-on-xwayland"))));
        }
    }
    std::array<int, 4> nearby{};
    EXPECT_TRUE(eventually([&] { return (nearby = near(previewPixels(*preview))) == slmPicture; }, patience, 50ms))
        << "the window over the SLM has gone, the capture view still shows " << described(nearby);

    // Tab from the mode list: the save button (the refresh button between them is hidden).
    ASSERT_TRUE(x_windows::press_keys({"Tab"}));
    const fs::path saved = shots / "shot.png";
    ASSERT_TRUE(saveAs(saved.string()));
    QImage file;
    ASSERT_TRUE(eventually(
        [&] {
            file = QImage(QString::fromStdString(saved.string()));
            return file.size() == QSize(simulated_slm::width, simulated_slm::height);
        },
        patience, 20ms))
        << "nothing saved";
    // weston places the preview itself, whatever the 40 asked, at times
    // across the SLM screen's edge: there the capture truthfully shows the
    // preview and the shadow weston draws around it.
    const std::optional<x_windows::place> previewNow = x_windows::screen_place(preview->id);
    ASSERT_TRUE(previewNow);
    constexpr int shadow = 64;
    const QRect previewOnSlm = QRect(previewNow->x - simulated_slm::x, previewNow->y - simulated_slm::y,
                                     previewNow->width, previewNow->height)
                                   .adjusted(-shadow, -shadow, shadow, shadow);
    size_t differing = 0;
    for (int y = 0; y < file.height(); ++y)
        for (int x = 0; x < file.width(); ++x) {
            const uint8_t grey = quadrantGrey(x, y);
            differing += !previewOnSlm.contains(x, y) && file.pixel(x, y) != qRgb(grey, grey, grey);
        }
    EXPECT_EQ(differing, 0u) << "the preview lies at " << previewNow->x << "," << previewNow->y;

    // sysfs takes no new files, not even from root.
    ASSERT_TRUE(saveAs("/sys/shot.png"));
    EXPECT_TRUE(process->logged("Screenshot not saved to \"/sys/shot.png\": Permission denied.", patience));
    EXPECT_TRUE(process->logged(
        "Message box \"Save Image Data\": The screenshot was not saved to \"/sys/shot.png\": Permission denied.",
        patience));

    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

} // namespace
