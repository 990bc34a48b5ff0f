// The SLM screen of a process that showed a grey picture and then a layout
// with gaps (tiles spaced by the data while each quad has the fitted size,
// or a screen fit moved by a shift, or a tiling changed by message 110 or by
// showing the handle again) against that of a fresh process given only the
// second: the gaps show black, as in the fresh process, never the earlier
// picture.

#include "end_to_end_fixture.h"

#include "support/eventually.h"

#include <map>

namespace {

constexpr uint8_t kEarlierGrey = 200;

// Stripes of 20 and 120, eight pixels wide.
std::vector<uint8_t> stripes(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = (x / 8) % 2 ? 120 : 20;
    return pixels;
}

// One layout: handle 2 of this size, shifted by message 110 or not, shown
// with this show value; or first tiled and switched to it by message 110, or
// by a second show of the handle.
struct Layout {
    const char* what;
    int width, height;
    int32_t showValue;
    bool shifted;
    bool switchedWhileShown;
    bool switchedByShow = false;
};

class FreshPicture : public EndToEnd {
protected:
    // Handle 2 loaded and shown as the layout says; false when a step failed.
    bool showStripes(sdk_client& sdk, const Layout& layout)
    {
        if (!sdk.load_from_memory(2, SLMData::Grayscale8, layout.width, layout.height, layout.width,
                                  stripes(layout.width, layout.height)))
            return false;
        if (layout.shifted) {
            message_datahandle_update_v1 shift;
            shift.handle_id = 2;
            shift.parts = message_datahandle_update_v1::transform_part;
            shift.shift_x = 37;
            shift.shift_y = -11;
            if (describe(sdk.update(shift)).find("error 0") == std::string::npos)
                return false;
        }
        if (!layout.switchedWhileShown)
            return describe_shown(sdk.show(2, layout.showValue)) == "id 2 shown error 0";
        if (describe_shown(sdk.show(2, SLMData::PresentTiledCentered)) != "id 2 shown error 0")
            return false;
        if (layout.switchedByShow)
            return describe_shown(sdk.show(2, layout.showValue)) == "id 2 shown error 0";
        message_datahandle_update_v1 flags;
        flags.handle_id = 2;
        flags.parts = message_datahandle_update_v1::show_flags_part;
        flags.show_flags = uint32_t(layout.showValue);
        return describe(sdk.update(flags)).find("error 0") != std::string::npos;
    }
};

TEST_F(FreshPicture, GapsBetweenTilesShowWhatAFreshProcessShows)
{
    const Layout layouts[] = {
        {"2000 x 64, tiled and fitted with bars", 2000, 64, 0x12, false, false},
        {"64 x 2000, tiled and fitted with bars", 64, 2000, 0x12, false, false},
        {"3840 x 1080, tiled and fitted with bars", 3840, 1080, 0x12, false, false},
        {"2000 x 64, tiled and fitted to the screen, shifted", 2000, 64, 0x18, true, false},
        {"2000 x 64, tiled, then fitted with bars by message 110", 2000, 64, 0x12, false, true},
        {"2000 x 64, tiled, then fitted with bars by a second show", 2000, 64, 0x12, false, true, true},
    };

    // What a fresh process shows, given only the layout (the switched one
    // shown with its last show value at once).
    std::map<std::string, std::vector<uint8_t>> fresh;
    for (Layout layout : layouts) {
        SCOPED_TRACE(layout.what);
        startOnSlm();
        auto sdk = configuredClient();
        ASSERT_TRUE(sdk);
        layout.switchedWhileShown = false;
        ASSERT_TRUE(showStripes(*sdk, layout));
        EXPECT_TRUE(eventually([&] { return !(fresh[layout.what] = slmScreen()).empty(); }));
        ASSERT_TRUE(sdk->quit());
        EXPECT_EQ(exitCode(), 0);
    }
    // Three rows of every 64 lie between the tiles of 2000 x 64: black.
    const std::vector<uint8_t>& wide = fresh[layouts[0].what];
    std::vector<int> column;
    for (int row = 56; row <= 62; ++row)
        column.push_back(wide[(size_t(row) * simulated_slm::width + 10) * 3]);
    EXPECT_EQ(column, std::vector<int>({120, 120, 0, 0, 0, 120, 120}));

    // One process through every layout, each after the earlier grey.
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    ASSERT_TRUE(sdk->load_from_memory(1, SLMData::Grayscale8, simulated_slm::width, simulated_slm::height,
                                      simulated_slm::width,
                                      std::vector<uint8_t>(size_t(simulated_slm::width) * simulated_slm::height,
                                                           kEarlierGrey)));
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        ASSERT_EQ(describe_shown(sdk->show(1, SLMData::PresentCentered)), "id 1 shown error 0");
        ASSERT_TRUE(showStripes(*sdk, layout));
        const std::vector<uint8_t>& expected = fresh[layout.what];
        std::vector<uint8_t> screen;
        EXPECT_TRUE(eventually([&] { return (screen = slmScreen()) == expected; }))
            << differingPixels(screen, expected) << " pixels differ from a fresh process's";
    }
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

} // namespace
