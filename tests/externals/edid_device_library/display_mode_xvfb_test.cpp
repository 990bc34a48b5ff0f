/*
 * Checks, against a running Xvfb X server, that setting a detected device's mode through the
 * library really switches the X output's mode. The test writes a device EDID with a single
 * 1920x1080@60 mode, switches the output to Xvfb's own 3840-wide mode, and installs the XRandR
 * display system as the active one. It then runs detection and checks that a test-only mode set
 * leaves the output alone while a real one changes it. At the end it releases the detection handle
 * and clears the active system so later tests do not inherit it.
 */
#include "device_detection.h"
#include "display_mode_control.h"
#include "platform/active_display_system.h"
#include "platform/xrandr_display_system.h"
#include "set_edid_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace edid::platform;

namespace {

TEST(XvfbModeControl, SettingADevicesModeSwitchesItsCrtc)
{
    ASSERT_EQ(setEdid("--id QVR --product 0x8132 --name 'QV TARVO-2.1' --serial 123 --mode 1920x1080@60"), 0);
    // Only X: no kernel connectors or adapters mix in.
    const auto system = std::make_shared<XrandrDisplaySystem>("/nonexistent-sysfs-root", true);
    const std::vector<Monitor> monitors = system->monitors();
    ASSERT_EQ(monitors.size(), 1u);
    const std::wstring output = monitors[0].output;
    // Xvfb's own mode first, so that the device's one mode is a change.
    const std::vector<DisplayMode> modes = system->modes(output);
    const auto own = std::find_if(modes.begin(), modes.end(), [](const DisplayMode& d) { return d.width == 3840; });
    ASSERT_NE(own, modes.end());
    ASSERT_TRUE(system->setMode(output, *own));
    // This must come before DeviceDetectionStart, because detection reads the displays through the
    // active system.
    setActiveDisplaySystem(system);

    DeviceDetectionHandle handle{};
    ASSERT_EQ(DeviceDetectionStart(&handle, 0, 0), 1);
    ASSERT_EQ(DeviceDetectionGetDeviceCount(&handle), 1);
    DetectedDevice& slm = *DeviceDetectionGetDevice(&handle, 0);
    ASSERT_EQ(slm.info.model, DeviceModelTarvo21);
    // The pixel width reflects the output's current mode, so it is 3840 rather than the 1920 of
    // the device's EDID mode.
    EXPECT_EQ(slm.info.pixelsX, 3840);

    EXPECT_EQ(DeviceSetMode(&slm, 0, ModeSetHowTest, 0), ModeSetDone);
    EXPECT_EQ(system->currentMode(output)->width, 3840u) << "a test changes nothing";
    EXPECT_EQ(DeviceSetMode(&slm, 0, ModeSetHowSet, 0), ModeSetDone);
    const std::optional<DisplayMode> current = system->currentMode(output);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->width, 1920u);
    EXPECT_EQ(current->height, 1080u);
    EXPECT_EQ(std::lround(current->refreshRate), 60);
    // The device keeps the output's name as its GPU name after the set, because the mode change
    // happened on its own CRTC.
    EXPECT_EQ(slm.gpuName, output) << "its own CRTC: left on it";

    DeviceDetectionRelease(&handle, 1);
    setActiveDisplaySystem(nullptr);
}

} // namespace
