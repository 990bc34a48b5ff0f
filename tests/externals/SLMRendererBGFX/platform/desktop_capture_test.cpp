// The desktop capture on a rootless Xwayland (weston's, on the test's Xvfb),
// whose screen cannot be read: the capture, and the desktop reader's
// picture, are made of the X windows over the rectangle, the SLM window
// first, and say what they could not read.

#include "platform/desktop_capture.h"
#include "platform/desktop_reader.h"
#include "platform/native_window.h"
#include "support/wayland_desktop.h"

#include <bgfx_gl/x11.h>
// Before Xlib's headers, whose macros (None) it would trip over.
#include <gtest/gtest.h>

#include "filled_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Two outputs side by side; the SLM fills the second.
constexpr int kOutputWidth = 320, kOutputHeight = 240;
constexpr int kSlmX = kOutputWidth;

using Rgb = std::array<uint8_t, 3>;

// What the SLM window shows at (x, y) of it: neighbours differ in every channel.
Rgb slmPixel(int x, int y)
{
    return {uint8_t(x * 3 + y), uint8_t(x + y * 5), uint8_t(x * 7 + y * 11)};
}

unsigned long packed(const Rgb& rgb)
{
    return (unsigned long)rgb[0] << 16 | (unsigned long)rgb[1] << 8 | rgb[2];
}

class DesktopCaptureOnXwayland : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        log = std::filesystem::temp_directory_path() / ("desktop_capture_weston_" + std::to_string(::getpid()));
        desktop = std::make_unique<wayland_desktop>(2, kOutputWidth, kOutputHeight, log, 60s);
        // The capture's connection opens on $DISPLAY at its first use: Xwayland's.
        if (desktop->ready())
            ::setenv("DISPLAY", desktop->x_display().c_str(), 1);
        bgfx_gl::prepareX11();
    }
    static void TearDownTestSuite() { desktop.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(desktop->ready()) << "weston with Xwayland did not start; its log: " << log;
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        ASSERT_NE(nativeWindowDisplay(), nullptr);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    static std::unique_ptr<wayland_desktop> desktop;
    static std::filesystem::path log;
    Display* display = nullptr;
};

std::unique_ptr<wayland_desktop> DesktopCaptureOnXwayland::desktop;
std::filesystem::path DesktopCaptureOnXwayland::log;

// The SLM window with an opaque window over one part and a translucent one
// over another; each rectangle read as the X windows there show it.
TEST_F(DesktopCaptureOnXwayland, TheXWindowsOverTheRectangleSLMWindowFirst)
{
    const FilledWindow slm(display, kSlmX, 0, kOutputWidth, kOutputHeight, false,
                           [](int x, int y) { return packed(slmPixel(x, y)); });
    // Opaque, over (40, 30) to (80, 50) of the SLM.
    const Rgb opaque{20, 200, 120};
    const FilledWindow over(display, kSlmX + 40, 30, 40, 20, false, [&](int, int) { return packed(opaque); });
    // Half transparent red, premultiplied, over (200, 100) to (220, 110).
    const FilledWindow glass(display, kSlmX + 200, 100, 20, 10, true, [](int, int) { return 0x80800000ul; });
    ASSERT_TRUE(slm.made() && over.made() && glass.made());
    {
        // What makes the capture read the windows: the screen refuses.
        bgfx_gl::XErrorTrap trap(display);
        XImage* screen = XGetImage(display, DefaultRootWindow(display), kSlmX, 0, 8, 8, AllPlanes, ZPixmap);
        EXPECT_FALSE(trap.ok());
        EXPECT_EQ(screen, nullptr);
        if (screen)
            XDestroyImage(screen);
    }

    // What the screen shows at (x, y) of the SLM.
    const auto expected = [&](int x, int y) -> Rgb {
        if (x >= 40 && x < 80 && y >= 30 && y < 50)
            return opaque;
        const Rgb below = slmPixel(x, y);
        if (x >= 200 && x < 220 && y >= 100 && y < 110)
            return {uint8_t(0x80 + (below[0] * 0x7F + 127) / 255), uint8_t((below[1] * 0x7F + 127) / 255),
                    uint8_t((below[2] * 0x7F + 127) / 255)};
        return below;
    };
    const struct {
        const char* name;
        int x, y, width, height;
    } cases[] = {
        {"the whole SLM screen", 0, 0, kOutputWidth, kOutputHeight},
        {"a part of it under no other window", 100, 150, 30, 20},
        {"a part across the opaque window", 30, 20, 60, 40},
        {"a part across the translucent window", 190, 95, 40, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool alpha : {false, true}) {
            const size_t stride = alpha ? 4 : 3;
            std::vector<uint8_t> pixels(size_t(c.width) * size_t(c.height) * stride);
            const DesktopCapture capture =
                captureDesktopPicture(kSlmX + c.x, c.y, c.width, c.height, alpha, pixels.data());
            EXPECT_EQ(capture.source, DesktopCapture::Source::Windows) << capture.shortfall();
            EXPECT_TRUE(capture.whole()) << capture.shortfall();
            size_t differing = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const uint8_t* got = &pixels[(size_t(y) * size_t(c.width) + size_t(x)) * stride];
                    const Rgb want = expected(c.x + x, c.y + y);
                    differing += got[0] != want[0] || got[1] != want[1] || got[2] != want[2] ||
                                 (alpha && got[3] != 255);
                }
            EXPECT_EQ(differing, 0u) << (alpha ? "RGBA" : "RGB");
        }
        std::vector<uint8_t> rgb(size_t(c.width) * size_t(c.height) * 3);
        EXPECT_TRUE(captureDesktop(kSlmX + c.x, c.y, c.width, c.height, false, rgb.data()));

        DesktopReader reader;
        const DesktopReader::Picture read = reader.read(kSlmX + c.x, c.y, c.width, c.height);
        EXPECT_EQ(read.capture.source, DesktopCapture::Source::Windows) << read.capture.shortfall();
        EXPECT_TRUE(read.capture.whole()) << read.capture.shortfall();
        ASSERT_TRUE(read.pixels && !read.rgbWords);
        size_t differing = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* got = read.pixels + size_t(y) * read.rowBytes + size_t(x) * 3;
                differing += Rgb{got[0], got[1], got[2]} != expected(c.x + x, c.y + y);
            }
        EXPECT_EQ(differing, 0u) << "the reader's picture";
    }
}

// A rectangle that reaches past the SLM window onto a part of the screen
// that no X window covers (the first output's desktop, the compositor's):
// that part is black and said to be unread; a rectangle beyond the screen
// is not read at all.
TEST_F(DesktopCaptureOnXwayland, WhatNoXWindowCoversIsSaidToBeUnread)
{
    const FilledWindow slm(display, kSlmX, 0, kOutputWidth, kOutputHeight, false,
                           [](int x, int y) { return packed(slmPixel(x, y)); });
    ASSERT_TRUE(slm.made());
    constexpr int x = kSlmX - 10, y = 5, width = 30, height = 4;
    std::vector<uint8_t> rgb(size_t(width) * height * 3, 99);
    const DesktopCapture capture = captureDesktopPicture(x, y, width, height, false, rgb.data());
    EXPECT_EQ(capture.source, DesktopCapture::Source::Windows);
    EXPECT_FALSE(capture.whole());
    EXPECT_EQ(capture.shortfall(),
              "40 of its 120 pixels lie under no X window, and this X server lets only its windows be read");
    ASSERT_EQ(capture.unread.size(), size_t(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const size_t at = size_t(row) * width + size_t(column);
            const uint8_t* got = &rgb[at * 3];
            const Rgb want = column < 10 ? Rgb{0, 0, 0} : slmPixel(column - 10, y + row);
            EXPECT_EQ(capture.unread[at], column < 10 ? 1 : 0) << column << "," << row;
            EXPECT_EQ(Rgb({got[0], got[1], got[2]}), want) << column << "," << row;
        }
    EXPECT_FALSE(captureDesktop(x, y, width, height, false, rgb.data()));

    const DesktopCapture beyond = captureDesktopPicture(2 * kOutputWidth - 10, 0, 20, 20, false, rgb.data());
    EXPECT_EQ(beyond.source, DesktopCapture::Source::Nothing);
    EXPECT_EQ(beyond.shortfall(), "the rectangle 630,0 20x20 is not within the X screen of 640x240");
}

} // namespace
