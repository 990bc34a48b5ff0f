// The real display process on the simulated SLM given the largest sizes the
// messages take: a canvas of 32767 x 32767, far beyond the viewports the
// graphics layer draws, shows the tiles that fall on the SLM screen; a
// preview window rectangle of 32767 x 32767 is limited to the desktop, so the
// process stays small.

#include "end_to_end_fixture.h"
#include "messages/preview_window_message.h"
#include "SLMRendererBGFX/data/slm_data.h"
#include "SLMRendererBGFX/platform/desktop_capture.h"
#include "support/eventually.h"

#include <array>

namespace {

constexpr int16_t kLargest = 32767;

// A 64 x 64 tile in which every pixel differs from its neighbours.
constexpr int kTile = 64;
uint8_t tileValue(int x, int y)
{
    return uint8_t((x * 3 + y * 61) % 250);
}

// A canvas of 32767 pixels takes 513 tiles across, made odd so that one lies
// in the middle: they start at (32767 - 513 x 64) / 2 = -32, on both axes.
TEST_F(EndToEnd, ATiledPatternOnTheLargestCanvasShowsItsTilesOnTheSlm)
{
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    std::vector<uint8_t> tile(kTile * kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            tile[size_t(y * kTile + x)] = tileValue(x, y);
    ASSERT_TRUE(sdk->load_from_memory(1, SLMData::Grayscale8, kTile, kTile, kTile, tile));
    const auto canvases = sdk->set_canvases({QUORVEL::Canvas{0, 0, 0, kLargest, kLargest}});
    ASSERT_TRUE(canvases);
    EXPECT_FALSE(canvases->failed);
    EXPECT_EQ(describe_shown(sdk->show(1, SLMData::PresentTiledCentered)), "id 1 shown error 0");

    const std::vector<uint8_t> screen = slmScreen();
    ASSERT_FALSE(screen.empty());
    constexpr int start = -32;
    const auto tiled = [](int x, int y) { return tileValue((x - start) % kTile, (y - start) % kTile); };
    EXPECT_EQ(pixelsNotGrey(screen, tiled), 0u);
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// The harness's screen is the desktop: 3840 x 1200.
TEST_F(EndToEnd, TheLargestPreviewRectangleIsLimitedToTheDesktop)
{
    pixolune_process& run = startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    EXPECT_EQ(showSmallPattern(*sdk), "id 1 shown error 0");

    message_preview_window_v1 preview;
    preview.parts = message_preview_window_v1::geometry_part | message_preview_window_v1::visibility_part;
    preview.x = 0;
    preview.y = 0;
    preview.width = kLargest;
    preview.height = kLargest;
    preview.show = true;
    ASSERT_TRUE(sdk->send(preview));
    EXPECT_TRUE(run.logged("Preview window size 32767x32767 limited to the desktop's 3840x1200.", patience));
    // Drawn: the preview area, 3824 x 1152 below the tool bar, shows the SLM
    // fitted to its height, with the small pattern in its middle.
    EXPECT_TRUE(eventually([] {
        std::array<uint8_t, 3> rgb{};
        return captureDesktop(1912, 600, 1, 1, false, rgb.data()) && rgb[0] != 0 && rgb[0] == rgb[1] &&
               rgb[1] == rgb[2];
    }));
    if (residentSizeMeasuresTheProcess) {
        EXPECT_LT(status_bytes(run.pid(), "VmHWM:"), 500 * mib);
    }

    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

} // namespace
