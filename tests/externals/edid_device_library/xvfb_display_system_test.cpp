/*
 * Checks that an X-only display system reads back what a helper tool wrote to an Xvfb output: the
 * EDID fields, the current mode, the screen, the offered modes and the display paths. Each test
 * compares setEdid's return value with 0, 1 or 2. The first test also switches between Xvfb's own
 * mode and the generated one, then reapplies the paths it read. The second feeds the tool bad
 * arguments.
 */
#include "edid.h"
#include "platform/xrandr_display_system.h"
#include "set_edid_tool.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace edid::platform;

namespace {

// Only X: no kernel connectors or adapters mix in.
XrandrDisplaySystem xOnly()
{
    return XrandrDisplaySystem("/nonexistent-sysfs-root", true);
}

TEST(XvfbDisplays, AGeneratedEdidAndModeAreReadBack)
{
    // Each option given here is checked on the read-back EDID or mode below: manufacturer id,
    // product code, name, serial and 1920x1080@60.
    ASSERT_EQ(setEdid("--id QVR --product 0x8132 --name 'QV TARVO-2.1' --serial 123 --mode 1920x1080@60"), 0);
    XrandrDisplaySystem system = xOnly();

    const std::vector<Monitor> monitors = system.monitors();
    ASSERT_EQ(monitors.size(), 1u);
    const Monitor& m = monitors[0];
    EXPECT_EQ(m.description, L"QV TARVO-2.1");
    EXPECT_TRUE(m.attachedToDesktop);
    // With no kernel connector to match, the path is "X/" followed by the output name.
    EXPECT_EQ(m.path, L"X/" + m.output) << "no kernel connector";
    // Exactly one base block of EdidBlockSize bytes, with no extension blocks.
    ASSERT_EQ(m.edid.size(), EdidBlockSize);
    EXPECT_TRUE(EdidIsValid(m.edid.data()));
    std::string id;
    EXPECT_EQ(EdidGetManufacturerId(m.edid.data(), id), "QVR");
    EXPECT_EQ(EdidGetProductCode(m.edid.data()), 0x8132);
    EXPECT_EQ(EdidGetSerialNumber(m.edid.data()), 123u);

    const std::optional<DisplayMode> current = system.currentMode(m.output);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->width, 1920u);
    EXPECT_EQ(current->height, 1080u);
    // The rate is a float, so it is rounded before comparing; for example 59.95 or 60.02 both give
    // 60.
    EXPECT_EQ(std::lround(current->refreshRate), 60);
    const std::vector<Screen> screens = system.screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].output, m.output);
    EXPECT_EQ(screens[0].x, 0);
    EXPECT_EQ(screens[0].width, 1920u);
    EXPECT_EQ(screens[0].height, 1080u);

    // Xvfb's own mode has no timing: its rate reads 0.
    const std::vector<DisplayMode> modes = system.modes(m.output);
    // Xvfb's own mode is told apart from the generated one by its width of 3840 alone.
    const auto own = std::find_if(modes.begin(), modes.end(), [](const DisplayMode& d) { return d.width == 3840; });
    ASSERT_NE(own, modes.end());
    EXPECT_EQ(own->refreshRate, 0.0f);

    ASSERT_TRUE(system.setMode(m.output, *own));
    // The mode without timing must compare equal after being set, including its rate of 0, and the
    // screen width follows it.
    EXPECT_EQ(system.currentMode(m.output), *own);
    EXPECT_EQ(system.screens()[0].width, 3840u);
    ASSERT_TRUE(system.setMode(m.output, DisplayMode{1920, 1080, 60}));
    EXPECT_EQ(system.currentMode(m.output)->width, 1920u);
    // 800x600@60 is not among the output's modes, so setMode reports false and the mode stays at
    // 1920 wide.
    EXPECT_FALSE(system.setMode(m.output, DisplayMode{800, 600, 60}));

    const std::vector<DisplayPath> paths = system.paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0].active);
    EXPECT_EQ(paths[0].monitor, m.id);
    // Reapplying the paths just read must keep the 1920x1080 mode in place.
    EXPECT_TRUE(system.applyPaths(paths));
    EXPECT_EQ(system.currentMode(m.output)->width, 1920u);
}

TEST(XvfbDisplays, TheToolRefusesWhatItCannotDo)
{
    // Without --product the tool refuses with 2.
    EXPECT_EQ(setEdid("--id QVR"), 2);
    // 0x10000 does not fit the 16-bit EDID product code.
    EXPECT_EQ(setEdid("--id QVR --product 0x10000"), 2);
    // The name has 14 characters, one more than an EDID monitor-name descriptor holds.
    EXPECT_EQ(setEdid("--id QVR --product 1 --name 'FOURTEEN CHARS'"), 2);
    EXPECT_EQ(setEdid("--id QVR --product 1 --bogus 1"), 2);
    // The arguments are well formed, but no output has that name, so the tool returns 1 rather
    // than the 2 of an argument error.
    EXPECT_EQ(setEdid("--id QVR --product 1 --output nothing"), 1);
}

} // namespace
