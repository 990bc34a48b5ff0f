// The desktop reader on X servers whose screen can be read (Xvfbs of the
// test's own): through memory shared with the server where it offers
// MIT-SHM, and through XGetImage where it does not. Each
// rectangle, read again and again at other sizes, is the window below it
// pixel for pixel; a rectangle beyond the screen is not read.

#include "platform/desktop_reader.h"
#include "support/x_server.h"

// Before Xlib's headers, whose macros (None) it would trip over.
#include <gtest/gtest.h>

#include "filled_window.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 480;

// What the window below shows at (x, y) of the screen: neighbours differ in every channel.
unsigned long screenPixel(int x, int y)
{
    return (unsigned long)uint8_t(x * 3 + y) << 16 | (unsigned long)uint8_t(x + y * 5) << 8 | uint8_t(x * 7 + y * 11);
}

// The picture's pixel as 0xRRGGBB.
unsigned long pictureAt(const DesktopReader::Picture& picture, int x, int y)
{
    const uint8_t* row = picture.pixels + size_t(y) * picture.rowBytes;
    if (picture.rgbWords)
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFul;
    const uint8_t* rgb = row + size_t(x) * 3;
    return (unsigned long)rgb[0] << 16 | (unsigned long)rgb[1] << 8 | rgb[2];
}

TEST(DesktopReader, EachRectangleIsTheScreenPixelForPixelWithOrWithoutSharedMemory)
{
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool sharesMemory;
    } servers[] = {
        {"an Xvfb", {}, true},
        {"an Xvfb without MIT-SHM", {"-extension", "MIT-SHM"}, false},
    };
    const struct {
        const char* name;
        int x, y, width, height;
    } rectangles[] = {
        {"a part", 100, 50, 320, 200},
        {"a larger part", 0, 0, 600, 400},
        {"one pixel", 639, 479, 1, 1},
        {"an odd width", 33, 7, 301, 77},
    };
    for (const auto& server : servers) {
        SCOPED_TRACE(server.name);
        const x_server started(kScreenWidth, kScreenHeight, server.options);
        ASSERT_FALSE(started.name().empty()) << "the X server did not start";
        Display* display = XOpenDisplay(started.name().c_str());
        ASSERT_NE(display, nullptr);
        {
            const FilledWindow below(display, 0, 0, kScreenWidth, kScreenHeight, false, screenPixel);
            ASSERT_TRUE(below.made());
            DesktopReader reader(display);
            for (const auto& r : rectangles) {
                SCOPED_TRACE(r.name);
                const DesktopReader::Picture picture = reader.read(r.x, r.y, r.width, r.height);
                ASSERT_EQ(picture.capture.source, DesktopCapture::Source::Screen) << picture.capture.shortfall();
                ASSERT_TRUE(picture.pixels);
                ASSERT_EQ(picture.width, r.width);
                ASSERT_EQ(picture.height, r.height);
                size_t differing = 0;
                for (int y = 0; y < r.height; ++y)
                    for (int x = 0; x < r.width; ++x)
                        differing += pictureAt(picture, x, y) != screenPixel(r.x + x, r.y + y);
                EXPECT_EQ(differing, 0u);
            }
            EXPECT_EQ(reader.sharesMemory(), server.sharesMemory);
            const DesktopReader::Picture beyond = reader.read(kScreenWidth - 10, 0, 20, 20);
            EXPECT_EQ(beyond.capture.source, DesktopCapture::Source::Nothing);
            EXPECT_EQ(beyond.capture.shortfall(), "the rectangle 630,0 20x20 is not within the X screen of 640x480");
        }
        XCloseDisplay(display);
    }
}

} // namespace
