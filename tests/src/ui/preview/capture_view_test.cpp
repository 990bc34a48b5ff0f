// The capture view of the preview on a rootless Xwayland (weston's, on the
// test's Xvfb), whose screen cannot be read: where no X window covers the SLM
// screen it shows a hatch, never a black that an SLM picture could have, and
// says so above the picture, and once in the log.

// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "support/captured_log.h"

#include "preview_test_support.h"
#include "preview/screenshot_widget.h"
#include "support/ui_shot_file.h"
#include "support/wayland_desktop.h"
#include "support/window_manager.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

constexpr int kOutputWidth = 320, kOutputHeight = 240;

TEST(CaptureViewOnXwayland, WhatNoXWindowCoversIsHatchedAndSaid)
{
    const std::filesystem::path westonLog =
        std::filesystem::temp_directory_path() / ("capture_view_weston_" + std::to_string(::getpid()));
    const wayland_desktop desktop(2, kOutputWidth, kOutputHeight, westonLog, 60s);
    ASSERT_TRUE(desktop.ready()) << "weston with Xwayland did not start; its log: " << westonLog;
    // The capture's connection, and the window below, on Xwayland; Qt stays on the Xvfb.
    ::setenv("DISPLAY", desktop.x_display().c_str(), 1);
    // A green X window over the second output; the SLM screen reaches 40
    // pixels into the first, where no X window is.
    const unmanaged_window green({kOutputWidth, 0, 200, kOutputHeight}, 0x00FF00);
    ASSERT_NE(green.id(), 0u);
    captured_log log("capture_view");
    PreviewRenderer slm;
    constexpr int slmX = kOutputWidth - 40, width = 200, height = 100;
    slm.renderer.open(slmX, 0, width, height, width, height, true);

    SLMRendererScreenshotWidget view(nullptr);
    view.setRenderer(&slm.renderer);
    view.resize(400, 200);
    view.setCapturing(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.capture().isNull(); }, 10000));
    const QImage picture = view.capture().copy();
    ASSERT_EQ(picture.size(), QSize(width, height));
    size_t hatched = 0, green_ = 0, other = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (x < 40)
                hatched += pixel == qRgb(150, 40, 40) || pixel == qRgb(50, 50, 50);
            else
                green_ += pixel == qRgb(0, 255, 0);
            other += pixel == qRgb(0, 0, 0);
        }
    EXPECT_EQ(hatched, size_t(40 * height));
    EXPECT_EQ(green_, size_t((width - 40) * height));
    EXPECT_EQ(other, 0u) << "black pixels";
    EXPECT_EQ(view.note(), "Only X windows can be read on this desktop: shown are the X windows on the SLM screen "
                           "as the X server stacks them, without Wayland windows and the mouse cursor. Hatched: parts "
                           "of the SLM screen under no X window, which cannot be read.");
    EXPECT_TRUE(view.grab().save(uiShotFile(QStringLiteral("capture-view-unread-hatched"))));
    // Told once, not at every capture.
    QTest::qWait(350);
    EXPECT_EQ(log.count("Capture SLM Screen: parts of the SLM screen cannot be read: 4000 of its 20000 pixels lie "
                        "under no X window, and this X server lets only its windows be read."),
              1u)
        << log.text();
    view.setCapturing(false);
    std::filesystem::remove(westonLog);
}

} // namespace
