// The display process given its X server by "-display", as any X program
// is, while DISPLAY is unset or names another server: the SLM window, the
// preview with the renderer's window in it and the tray icon are all on the
// named server, none of its windows is on the other, and it serves.

#include "end_to_end_fixture.h"
#include "support/eventually.h"
#include "support/x_server.h"
#include "support/x_windows.h"

namespace {

class XDisplayEndToEnd : public EndToEnd {
protected:
    // The process on the simulated SLM of the server `named`, with DISPLAY
    // as `environment` and `unset` make it; a client shows a pattern, opens
    // the preview and quits. `other`: a server that shows none of its windows.
    void serveOn(const std::string& named, const std::optional<std::string>& other = std::nullopt)
    {
        // In the free strip below the desk monitor.
        const system_tray tray(1880, 1150);
        ASSERT_TRUE(tray.ready());
        port = unused_loopback_port();
        startOnSlm({"-display", named});

        auto sdk = configuredClient();
        ASSERT_TRUE(sdk);
        const std::vector<uint8_t> pixels = pattern(simulated_slm::width, simulated_slm::height);
        ASSERT_TRUE(sdk->load_from_memory(1, SLMData::Grayscale8, simulated_slm::width, simulated_slm::height,
                                          simulated_slm::width, pixels));
        EXPECT_EQ(describe_shown(sdk->show(1)), "id 1 shown error 0");
        const std::vector<uint8_t> screen = slmScreen();
        ASSERT_FALSE(screen.empty());
        const auto shown = [&](int x, int y) { return pixels[size_t(y) * simulated_slm::width + size_t(x)]; };
        EXPECT_EQ(pixelsNotGrey(screen, shown), 0u);
        EXPECT_TRUE(x_windows::find("BGFX")) << "no SLM window";

        ASSERT_TRUE(sdk->show_preview_at(100, 100, 640, 400));
        EXPECT_TRUE(eventually([] { return x_windows::find_inner_place("SLM Preview", "bgfx").has_value(); },
                               patience, 20ms))
            << "no preview with the renderer's window in it";
        EXPECT_TRUE(eventually([&] { return tray.docked(); }, patience)) << "no tray icon";
        if (other) {
            EXPECT_EQ(x_windows::shown_titles_on(*other), std::vector<std::string>{});
        }

        ASSERT_TRUE(sdk->quit());
        EXPECT_TRUE(sdk->sees_end());
        EXPECT_EQ(exitCode(), 0);
    }
};

TEST_F(XDisplayEndToEnd, EveryWindowOfTheProcessIsOnTheXServerThatDisplayOptionNames)
{
    // The harness's server is the one named: the look at the windows and at
    // the screen is on it.
    const std::string named = std::getenv("DISPLAY");
    const x_server other(640, 480);
    ASSERT_FALSE(other.name().empty()) << "the second X server did not start";
    {
        SCOPED_TRACE("DISPLAY unset");
        unset = {"DISPLAY"};
        serveOn(named);
    }
    {
        SCOPED_TRACE("DISPLAY " + other.name());
        unset.clear();
        environment = {"DISPLAY=" + other.name()};
        serveOn(named, other.name());
    }
}

} // namespace
