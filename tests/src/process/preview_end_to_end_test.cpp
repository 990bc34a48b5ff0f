// The real display process under Xvfb on the simulated SLM: a client's
// preview window message shows the "SLM Preview" window at its rectangle
// with the shown pattern, leaves the SLM screen as it was, and hides it
// again; its settings change the window's flags without hiding it, and the
// window manager is asked for the stays-on-top wish; its rectangle is in
// desktop pixels.

#include "platform/desktop_capture.h"
#include "SLMRendererBGFX/data/slm_data.h"
#include "support/eventually.h"
#include "support/loopback_client.h"
#include "support/pixolune_process.h"
#include "support/program_folder.h"
#include "support/sdk_client.h"
#include "support/settled.h"
#include "support/ui_shot_file.h"
#include "support/x_windows.h"

#include <bgfx_gl/x11.h>

#include <QImage>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto patience = 60s;
// Four grey quadrants, clockwise from the top left.
constexpr std::array<uint8_t, 4> kGreys{30, 90, 160, 220};

std::vector<uint8_t> quadrants(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            pixels[size_t(y) * size_t(width) + size_t(x)] = kGreys[size_t(bottom ? (right ? 2 : 3) : (right ? 1 : 0))];
        }
    return pixels;
}

std::vector<uint8_t> desktop(int x, int y, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    if (!captureDesktop(x, y, width, height, false, pixels.data()))
        pixels.clear();
    return pixels;
}

// The greys 30 pixels off the point in each direction, clockwise from the top left.
std::array<int, 4> greysAround(int x, int y)
{
    std::array<int, 4> greys{};
    const int offsets[4][2] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
    for (size_t i = 0; i < 4; ++i) {
        const std::vector<uint8_t> rgb = desktop(x + offsets[i][0], y + offsets[i][1], 1, 1);
        greys[i] = rgb.empty() || rgb[0] != rgb[1] || rgb[1] != rgb[2] ? -1 : rgb[0];
    }
    return greys;
}

class PreviewEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bgfx_gl::prepareX11(); }
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("preview_end_to_end_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (HasFailure() && process)
            std::cerr << "--- log ---\n" << process->log() << "--- output ---\n" << process->output();
        process.reset();
        fs::remove_all(folder);
    }

    // The process on the simulated SLM, with these variables ("NAME=value")
    // set, and a configured client; null when either failed.
    std::unique_ptr<sdk_client> startAndConnect(std::vector<std::string> environment = {})
    {
        const uint16_t port = unused_loopback_port();
        pixolune_process::setup how;
        how.home = folder / "home";
        how.environment = std::move(environment);
        how.arguments = {"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query, "-gapi", "opengl"};
        how.simulated_displays = simulated_slm::write(folder);
        process = std::make_unique<pixolune_process>(fromProgramFolder(PIXOLUNE_PROCESS_EXECUTABLE), how);
        EXPECT_TRUE(process->started());
        auto sdk = sdk_client::connect(port, patience);
        if (!sdk || !sdk->configure())
            return nullptr;
        sdk->set_patience(patience);
        return sdk;
    }

    fs::path folder;
    std::unique_ptr<pixolune_process> process;
};

TEST_F(PreviewEndToEnd, MessageFortyShowsThePatternAtItsRectangleAndHidesIt)
{
    auto sdk = startAndConnect();
    ASSERT_TRUE(sdk);
    const int width = simulated_slm::width, height = simulated_slm::height;
    ASSERT_TRUE(sdk->load_from_memory(1, SLMData::Grayscale8, width, height, width, quadrants(width, height)));
    EXPECT_EQ(describe_shown(sdk->show(1)), "id 1 shown error 0");
    const std::vector<uint8_t> slmScreen = desktop(simulated_slm::x, simulated_slm::y, width, height);
    ASSERT_FALSE(slmScreen.empty());

    ASSERT_TRUE(sdk->show_preview_at(100, 100, 640, 400));
    // The preview area lies below the tool bar and beside the vertical scroll bar.
    const int centreX = 100 + (640 - 16) / 2, centreY = 100 + 32 + (400 - 32 - 16) / 2;
    const std::array<int, 4> pattern{kGreys[0], kGreys[1], kGreys[2], kGreys[3]};
    std::array<int, 4> seen{};
    EXPECT_TRUE(eventually([&] { return (seen = greysAround(centreX, centreY)) == pattern; }))
        << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];
    const std::vector<uint8_t> window = desktop(100, 100, 640, 400);
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(QImage(window.data(), 640, 400, 640 * 3, QImage::Format_RGB888)
                    .save(uiShotFile(QStringLiteral("preview-dialog"))));
    EXPECT_TRUE(desktop(simulated_slm::x, simulated_slm::y, width, height) == slmScreen);

    ASSERT_TRUE(sdk->show_preview(false));
    EXPECT_TRUE(eventually([&] { return greysAround(centreX, centreY) != pattern; }));
    EXPECT_TRUE(desktop(simulated_slm::x, simulated_slm::y, width, height) == slmScreen);

    ASSERT_TRUE(sdk->quit());
    EXPECT_TRUE(sdk->sees_end());
    EXPECT_EQ(process->wait_exit(patience), std::optional<int>(0));
    const std::string log = process->log();
    const size_t previewClosed = log.find("Close preview window.");
    EXPECT_NE(previewClosed, std::string::npos);
    EXPECT_LT(previewClosed, log.find("Close SLM."));
}

// A client's rectangle is in desktop pixels, as the SLM's is, whatever Qt's
// scaling that the user set for the desktop: the window's client area is
// there, to the pixel, while its widgets may scale (each rectangle wider
// than the tool bar at that scale).
TEST_F(PreviewEndToEnd, TheRectangleOfAFortyIsInDesktopPixelsWhateverQtsScaling)
{
    const struct {
        std::string scaling;
        x_windows::place rect;
        QString shot; // a picture of the desktop around it, or none
    } cases[] = {
        {"", {200, 150, 480, 300}, {}},
        {"QT_SCALE_FACTOR=2", {200, 150, 900, 500}, QStringLiteral("preview-qt-scale-factor-2")},
        {"QT_SCALE_FACTOR=2", {201, 151, 901, 501}, {}},
        {"QT_SCREEN_SCALE_FACTORS=2;1", {201, 151, 901, 501}, {}},
        {"QT_SCALE_FACTOR=1.5", {200, 150, 700, 400}, {}},
    };
    for (const auto& c : cases) {
        const std::string rect = std::to_string(c.rect.x) + "," + std::to_string(c.rect.y) + " " +
                                 std::to_string(c.rect.width) + "x" + std::to_string(c.rect.height);
        SCOPED_TRACE((c.scaling.empty() ? "no scaling" : c.scaling) + ", " + rect);
        std::vector<std::string> environment;
        if (!c.scaling.empty())
            environment.push_back(c.scaling);
        auto sdk = startAndConnect(environment);
        ASSERT_TRUE(sdk);
        ASSERT_TRUE(sdk->show_preview_at(c.rect.x, c.rect.y, c.rect.width, c.rect.height));
        std::optional<x_windows::place> place;
        const auto there = [&] {
            return (place = x_windows::find_place("SLM Preview")) && place->x == c.rect.x && place->y == c.rect.y &&
                   place->width == c.rect.width && place->height == c.rect.height;
        };
        EXPECT_TRUE(eventually(there, patience, 20ms))
            << "the preview is at "
            << (place ? std::to_string(place->x) + "," + std::to_string(place->y) + " " + std::to_string(place->width) +
                            "x" + std::to_string(place->height)
                      : std::string("no place"));
        if (!c.shot.isEmpty()) {
            // Once Qt has drawn the tool bar, whose widgets scale, and the picture no longer changes.
            const int width = c.rect.width + 200, height = c.rect.height + 200;
            const auto read = [&] { return desktop(c.rect.x - 100, c.rect.y - 100, width, height); };
            EXPECT_TRUE(eventually(
                [&] {
                    const std::vector<uint8_t> now = read();
                    return std::any_of(now.begin(), now.end(), [](uint8_t byte) { return byte != 0; });
                },
                patience, 50ms));
            const std::optional<std::vector<uint8_t>> around = settled(read);
            ASSERT_TRUE(around && !around->empty());
            EXPECT_TRUE(
                QImage(around->data(), width, height, width * 3, QImage::Format_RGB888).save(uiShotFile(c.shot)));
        }
        ASSERT_TRUE(sdk->quit());
        EXPECT_EQ(process->wait_exit(patience), std::optional<int>(0));
    }
}

// What a window manager holds of the stays-on-top wish after these events:
// the state the window was last mapped with, then the requests since; empty
// when none of them says.
std::string aboveInForce(const std::vector<std::string>& events)
{
    std::string held;
    for (const std::string& each : events) {
        if (each == "map above" || each == "above on")
            held = "above";
        else if (each == "map" || each == "above off")
            held = "not above";
    }
    return held;
}

// Each 40 moves the window too: once it is at its new place, the settings
// before have been applied. A 40 with the flags the window has leaves it
// mapped (a remap shows it black for a moment and lets a window manager
// move it or give it the focus), and so do one that only changes the
// stays-on-top wish and one that changes the frame, which a window manager
// gives the window as it is. The window manager is asked
// for the wish whenever it changes and whenever the window is mapped, also
// when the client closes the preview and shows it again.
TEST_F(PreviewEndToEnd, SettingsItHasLeaveTheWindowMappedAndNewOnesAreKept)
{
    auto sdk = startAndConnect();
    ASSERT_TRUE(sdk);
    ASSERT_TRUE(sdk->show_preview_at(100, 100, 640, 400));
    std::optional<unsigned long> window;
    ASSERT_TRUE(eventually([&] { return bool(window = x_windows::find("SLM Preview")); }, patience, 20ms))
        << "no preview window";
    window_events events(*window);
    size_t taken = 0;
    const auto seenSince = [&](size_t from, const std::string& event) {
        const std::vector<std::string>& seen = events.seen();
        return std::find(seen.begin() + std::ptrdiff_t(std::min(from, seen.size())), seen.end(), event) !=
               seen.end();
    };
    // The events of a 40 that moves the window to (x, 100); when `reopened`,
    // the preview is closed first and the 40 shows it again. Nullopt when the
    // window never got there.
    const auto apply = [&](std::optional<uint32_t> settings, int x,
                           bool reopened) -> std::optional<std::vector<std::string>> {
        const auto closed = [&] { return seenSince(taken, "unmap"); };
        if (reopened && !(sdk->show_preview(false) && eventually(closed, patience, 10ms)))
            return std::nullopt;
        message_preview_window_v1 message;
        message.parts = message_preview_window_v1::geometry_part;
        if (settings) {
            message.parts |= message_preview_window_v1::settings_part;
            message.settings = *settings;
            message.zoom = 0.0f;
        }
        if (reopened) {
            message.parts |= message_preview_window_v1::visibility_part;
            message.show = true;
        }
        message.x = int16_t(x);
        message.y = 100;
        const size_t sent = events.seen().size();
        if (!sdk->send(message))
            return std::nullopt;
        // A map brings a request for the wish after it.
        const auto asked = [&] {
            const std::vector<std::string>& seen = events.seen();
            bool waiting = false;
            for (size_t i = sent; i < seen.size(); ++i) {
                if (seen[i] == "map" || seen[i] == "map above")
                    waiting = true;
                else if (seen[i] == "above on" || seen[i] == "above off")
                    waiting = false;
            }
            return !waiting;
        };
        const auto arrived = [&] {
            return seenSince(sent, "at " + std::to_string(x) + ",100") &&
                   (!reopened || seenSince(sent, "map") || seenSince(sent, "map above")) && asked();
        };
        if (!eventually(arrived, patience, 10ms))
            return std::nullopt;
        const std::vector<std::string>& seen = events.seen();
        std::vector<std::string> step(seen.begin() + std::ptrdiff_t(taken), seen.end());
        taken = seen.size();
        return step;
    };
    // What the show above did settles first.
    int x = 110;
    ASSERT_TRUE(apply(std::nullopt, x, false));

    const struct {
        uint32_t settings;
        bool reopened; // closed, then shown again by the 40 with the settings
        bool remapped; // unmapped on the way
        bool frame;
        std::string above; // what the window manager holds, empty when nothing said it
    } cases[] = {
        {0x3, false, false, false, ""},         {0x2, false, false, true, "above"},
        {0x2, false, false, true, ""},          {0x1, false, false, false, "not above"},
        {0x3, false, false, false, "above"},    {0x1, false, false, false, "not above"},
        {0x1, true, true, false, "not above"},  {0x3, true, true, false, "above"},
        {0x1, true, true, false, "not above"},
    };
    for (const auto& c : cases) {
        x += 10;
        const std::string settings = "settings " + std::to_string(c.settings) + (c.reopened ? " reopened" : "");
        const std::optional<std::vector<std::string>> step = apply(c.settings, x, c.reopened);
        ASSERT_TRUE(step) << settings << ": the window never came to " << x << ",100";
        std::string seen;
        for (const std::string& each : *step)
            seen += " [" + each + "]";
        if (!c.remapped) {
            EXPECT_EQ(std::count(step->begin(), step->end(), "unmap"), 0) << settings << ":" << seen;
        }
        EXPECT_EQ(x_windows::find("SLM Preview"), window) << settings << ":" << seen;
        EXPECT_EQ(x_windows::asks_for_frame(*window), std::optional<bool>(c.frame)) << settings;
        EXPECT_EQ(aboveInForce(*step), c.above) << settings << ":" << seen;
    }
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(process->wait_exit(patience), std::optional<int>(0));
}

// Shown again after the SLM's picture changed while it was hidden, the
// preview shows black until the new picture comes, never the one of before
// the hide; given a new frame, it keeps the picture it has. Its window is read as fast as it can be, from the show until the
// new picture is there.
TEST_F(PreviewEndToEnd, ShownAgainItNeverShowsThePictureOfBeforeItsHide)
{
    auto sdk = startAndConnect();
    ASSERT_TRUE(sdk);
    const int width = simulated_slm::width, height = simulated_slm::height;
    ASSERT_TRUE(sdk->show_preview_at(100, 100, 640, 400));
    ASSERT_TRUE(sdk->set_canvases({QUORVEL::Canvas{0, 0, 0, int16_t(width), int16_t(height)}}));
    std::optional<unsigned long> window, inner;
    ASSERT_TRUE(eventually(
        [&] {
            return (window = x_windows::find("SLM Preview")) && (inner = x_windows::find_inner("SLM Preview", "bgfx"));
        },
        patience, 20ms))
        << "no preview window";
    window_pixels preview(*inner);
    const auto pixelsOf = [](const std::vector<uint32_t>& pixels, uint8_t grey) {
        return std::count(pixels.begin(), pixels.end(), uint32_t(grey) * 0x010101u);
    };
    // Shown on the SLM: the process answers once it is on the screen.
    uint32_t id = 0;
    const auto showOnTheSlm = [&](uint8_t grey) {
        ++id;
        return sdk->load_from_memory(id, SLMData::Grayscale8, width, height, width,
                                     std::vector<uint8_t>(size_t(width) * size_t(height), grey)) &&
               describe_shown(sdk->show(id)) == "id " + std::to_string(id) + " shown error 0";
    };
    ASSERT_TRUE(showOnTheSlm(kGreys[0]));
    std::vector<uint32_t> seen;
    ASSERT_TRUE(eventually([&] { return pixelsOf(seen = preview.read(), kGreys[0]) > 0; }, patience, 10ms));

    uint8_t before = kGreys[0];
    for (const uint8_t grey : {kGreys[1], kGreys[2], kGreys[3]}) {
        SCOPED_TRACE("grey " + std::to_string(grey) + " after " + std::to_string(before));
        ASSERT_TRUE(sdk->show_preview(false));
        ASSERT_TRUE(eventually([&] { return preview.read().empty(); }, patience)) << "never hidden";
        ASSERT_TRUE(showOnTheSlm(grey));
        ASSERT_TRUE(sdk->show_preview(true));
        long stale = 0;
        ASSERT_TRUE(eventually(
            [&] {
                seen = preview.read();
                stale += pixelsOf(seen, before);
                return pixelsOf(seen, grey) > 0;
            },
            patience, 0ms))
            << "the new picture never came";
        EXPECT_EQ(stale, 0) << "pixels of the picture before the hide";
        before = grey;
    }

    // A frame: the window keeps the picture it had.
    const long shown = pixelsOf(seen, before);
    message_preview_window_v1 framed;
    framed.parts = message_preview_window_v1::settings_part;
    framed.settings = 0x2;
    framed.zoom = 0.0f;
    ASSERT_TRUE(sdk->send(framed));
    ASSERT_TRUE(eventually([&] { return x_windows::asks_for_frame(*window) == true; }, patience, 10ms));
    ASSERT_TRUE(eventually([&] { return !(seen = preview.read()).empty(); }, patience, 0ms));
    EXPECT_EQ(pixelsOf(seen, before), shown) << "framed without its picture";

    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(process->wait_exit(patience), std::optional<int>(0));
}

} // namespace
