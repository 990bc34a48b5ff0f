// Applying a mode from the configuration page on simulated machines and on
// a real Wayland desktop, by presses on the side bar and the footer: what
// reaches the display system, in which order, and what the page shows
// afterwards.

#include "config_page_fixture.h"
#include "externals/edid_device_library/edid_fixtures.h"
#include "externals/edid_device_library/gated_displays.h"
#include "externals/edid_device_library/kernel_tree.h"
#include "platform/xrandr_display_system.h"
#include "process/support/text_encoding.h"
#include "support/wayland_desktop.h"

#include <gtest/gtest.h>

#include <list>

namespace {

const std::string machine = R"(
adapter gpu pci=10DE:2504 luid=0xC6A1 vram=12288 desc="NVIDIA GeForce RTX 3060"
driver  gpu nvidia
monitor desk adapter=gpu connector=DP   id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
)";
// Cloned at the TARVO-2.1's only mode, on the screen the dialog is on.
const std::string clonedAt1080 = machine + R"(
screen desk 1920x1080@60 at 0,0 primary
screen slm  1920x1080@60 at 0,0
)";
// Cloned at 1280x1024 on an output that also offers the device's mode.
const std::string clonedAt1024 = machine + R"(
screen desk 1280x1024@60 at 0,0 primary
screen slm  1280x1024@60 at 0,0
modes  slm  1280x1024@60 1920x1080@60
)";
// Cloned at 1280x1024 on an output that offers nothing else.
const std::string clonedAt1024Only = machine + R"(
screen desk 1280x1024@60 at 0,0 primary
screen slm  1280x1024@60 at 0,0
)";

const char* const pathsSplit = "applyPaths CRTC-0:DP-1 CRTC-1:HDMI-1";
const char* const colour = "nvColorControl 4097 set";

class ApplyMode : public ConfigPage {
protected:
    // The logged calls that change paths, modes or colour formats, in order.
    std::vector<std::string> Changes()
    {
        std::vector<std::string> seen;
        for (const std::string& call : calls()) {
            for (const char* prefix : {"applyPaths", "setMode", "nvColorControl 4097 set"}) {
                if (call.rfind(prefix, 0) == 0)
                    seen.push_back(call);
            }
        }
        return seen;
    }
    std::string ModeOf(const std::wstring& output)
    {
        const std::optional<edid::platform::DisplayMode> mode = displays->currentMode(output);
        return mode ? edid::platform::formatMode(*mode) : "off";
    }
    // Presses the footer's change button and waits for the page's repaint
    // tick.
    void Apply()
    {
        ASSERT_TRUE(page->m_changeModeButton->IsShown());
        int repaints = 0;
        wxWindow* selected = page->m_modeItems.at(size_t(page->m_selectedMode));
        selected->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
            ++repaints;
            event.Skip();
        });
        Press(page->m_changeModeButton);
        EXPECT_TRUE(processWxEventsUntil([&] { return !page->m_refreshTimer.IsRunning() && repaints > 0; }));
        EXPECT_FALSE(dialog.m_busy);
    }
};

TEST_F(ApplyMode, RepairModeOnTheCurrentModeSplitsTheCloneAndSetsTheColourFormat)
{
    Open(clonedAt1080, L"HDMI-1");
    ASSERT_EQ(page->m_screenState, 3) << "the dialog lies on the cloned screen";
    ASSERT_EQ(page->m_changeModeLabel->GetLabelText(), "Repair Mode");
    Apply();
    EXPECT_EQ(Changes(), (std::vector<std::string>{pathsSplit, colour}));
    EXPECT_TRUE(page->m_modeApplied);
    EXPECT_TRUE(page->m_busyIndicator->IsShown());
    EXPECT_TRUE(row->m_failedModes.empty());
}

TEST_F(ApplyMode, AnOfferedModeSetsPathsModeAndColourThenReportsAChangeThatNeverShows)
{
    Open(clonedAt1024, L"HDMI-1");
    ASSERT_EQ(page->m_changeModeLabel->GetLabelText(), "Change Mode");
    EXPECT_FALSE(page->m_busyIndicator->IsShown());
    Apply();
    EXPECT_EQ(Changes(), (std::vector<std::string>{pathsSplit, "setMode HDMI-1 1920x1080@60", colour}));
    EXPECT_EQ(ModeOf(L"HDMI-1"), "1920x1080@60");
    EXPECT_EQ(ModeOf(L"DP-1"), "1280x1024@60");
    EXPECT_TRUE(page->m_modeApplied);
    EXPECT_TRUE(page->m_busyIndicator->IsShown());
    EXPECT_FALSE(page->m_statusLabel->IsShown());

    // The dialog's next tick found the device list unchanged.
    page->ReportApplyFailure();
    EXPECT_TRUE(page->m_statusLabel->IsShown());
    EXPECT_EQ(page->m_statusLabel->GetLabelText(),
              "Failed to apply mode. Maybe one of your components does not support this mode.");
    EXPECT_FALSE(page->m_busyIndicator->IsShown());

    // A rebuilt list shows the page again, with nothing pending.
    page->SetDevice(row);
    EXPECT_FALSE(page->m_modeApplied);
    page->ReportApplyFailure();
    EXPECT_FALSE(page->m_statusLabel->IsShown());
}

// The "PermanentChanges" setting passes its flag on, which the display
// server has no use for: the same calls, and nothing stored anywhere.
TEST_F(ApplyMode, PermanentChangesAskForNothingMore)
{
    Open(clonedAt1024, L"HDMI-1");
    page->m_permanentChanges = true;
    Apply();
    EXPECT_EQ(Changes(), (std::vector<std::string>{pathsSplit, "setMode HDMI-1 1920x1080@60", colour}));
    EXPECT_TRUE(page->m_modeApplied);
}

TEST_F(ApplyMode, ARefusedChangeMarksTheModeOnce)
{
    Open(clonedAt1024 + "fault set-mode\n", L"HDMI-1");
    Apply();
    EXPECT_EQ(Changes(), (std::vector<std::string>{pathsSplit, "setMode HDMI-1 1920x1080@60"}));
    EXPECT_EQ(row->m_failedModes, std::vector<int32_t>{0});
    EXPECT_FALSE(page->m_modeApplied);
    EXPECT_FALSE(page->m_busyIndicator->IsShown());
    EXPECT_EQ(page->m_modeItems[0]->m_subText->GetLabelText(), "not supported");
    EXPECT_EQ(page->m_gpuItem->m_statusLabel->GetLabelText(), "Unsupported mode.");
    EXPECT_FALSE(page->m_changeModeButton->IsShown());

    // A press that still reaches the hidden button records nothing twice.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(page->m_changeModeButton);
    page->m_changeModeButton->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(row->m_failedModes, std::vector<int32_t>{0});
    EXPECT_FALSE(dialog.m_busy);
}

TEST_F(ApplyMode, ASizeTheOutputDoesNotOfferChangesNothingMore)
{
    Open(clonedAt1024Only, L"HDMI-1");
    ASSERT_EQ(page->m_screenState, 5);
    EXPECT_EQ(page->m_screenItem->m_statusLabel->GetLabelText(), "Mirrored screen limits resolution.");
    Relayout();
    EXPECT_TRUE(saveSettledUiShot(*frame, "config-page-mirrored-tarvo"));
    Apply();
    EXPECT_EQ(Changes(), std::vector<std::string>{pathsSplit});
    EXPECT_TRUE(row->m_failedModes.empty());
    EXPECT_FALSE(page->m_modeApplied);
    EXPECT_TRUE(page->m_busyIndicator->IsShown()) << "left for the dialog's next tick";
}

TEST_F(ApplyMode, ApplyingDoesNotWaitForABackgroundPass)
{
    Open(clonedAt1024, L"HDMI-1");
    auto gate = std::make_shared<GatedDisplays>(displays);
    edid::platform::setActiveDisplaySystem(gate);
    edid::platform::setActiveGpuVendorDriver(drivers);
    DeviceDetectionHandle background = handle;
    ASSERT_EQ(DeviceDetectionStart(&background, 1, 1), 1);
    ASSERT_TRUE(gate->passEntered());

    Apply();
    EXPECT_EQ(DeviceDetectionGetState(&background), DetectionStateRunning) << "the pass is still held";
    EXPECT_EQ(Changes(), (std::vector<std::string>{pathsSplit, "setMode HDMI-1 1920x1080@60", colour}));
    EXPECT_TRUE(page->m_modeApplied);
    gate->open();
    DeviceDetectionWait(&background);
}

TEST_F(ApplyMode, CancelLeavesThePageAndClosesTheHelp)
{
    Open(clonedAt1024, L"HDMI-1");
    // The graphics-card help, which rendering on another adapter opens.
    dialog.otherAdapter = true;
    PressRowUntil(page->m_gpuItem, [&] { return window->m_sideFrame->IsShown(); });
    PressUntil(page->m_cancelButton, [&] { return dialog.closed == 1; });
    EXPECT_FALSE(window->m_sideFrame->IsShown());
    EXPECT_EQ(page->m_entry, nullptr);
    EXPECT_TRUE(page->CanClose());
}

// On a Wayland desktop (weston with Xwayland) Xwayland would take a mode
// change and only pretend it: the page changes nothing and says where modes
// are changed there. An RT5580 on the right output, whose 1024x768 mode is
// among Xwayland's; and a SOLV-2, whose 3840x2160 the desktop does not run
// there, as sway runs an SLM at 50 Hz: the desktop's settings change that.
TEST_F(ApplyMode, OnAWaylandDesktopTheModeIsLeftToTheDesktopsSettings)
{
    wayland_desktop desktop(2, 1920, 1080, folder / "weston.log", std::chrono::seconds(60));
    ASSERT_TRUE(desktop.ready()) << "weston with Xwayland did not start";
    ::setenv("WAYLAND_DISPLAY", desktop.wayland_display().c_str(), 1);
    ::setenv(edid::platform::waylandOutputNamesVariable, "screen0=DP-1;screen1=HDMI-A-1", 1);
    wayland_desktop::x_output right;
    for (const wayland_desktop::x_output& output : wayland_desktop::x_outputs(desktop.x_display()))
        if (output.x == 1920)
            right = output;
    // The page for the SLM `slm` on the right output, of a kernel that
    // stays as long as the test.
    std::list<KernelTree> kernels;
    const auto openOnDesktop = [&](const char* name, const EdidBlockSpec& slm) {
        const KernelTree& kernel = kernels.emplace_back(folder / name);
        kernel.connector("card0-DP-1", "connected", edidBytes(edidSpec("DEL", 0x4123, "DELL U2720Q")));
        kernel.connector("card0-HDMI-A-1", "connected", edidBytes(slm));
        edid::platform::setActiveDisplaySystem(
            std::make_shared<edid::platform::XrandrDisplaySystem>(kernel.root, true, desktop.x_display()));
        DeviceDetectionRelease(&handle, 0);
        ASSERT_EQ(DeviceDetectionStart(&handle, 0, 0), 1);
        OpenRow(utf8_to_wide_lossy(right.name));
        // weston's outputs are windows on the test's X server: the page goes
        // above them, for the presses to reach it.
        frame->Raise();
        Relayout();
    };

    openOnDesktop("solv2", edidSpec("QVR", 0x9518, "QV SOLV-2"));
    EXPECT_EQ(page->m_gpuItem->m_statusLabel->GetLabelText(), "Unsupported mode.");
    EXPECT_FALSE(page->m_changeModeButton->IsShown());
    EXPECT_TRUE(page->m_statusLabel->IsShown());
    EXPECT_EQ(page->m_statusLabel->GetLabelText(),
              "On a Wayland desktop, change the mode in the desktop's display settings.");
    saveSettledUiShot(*frame, "config-page-wayland-unsupported-mode");

    openOnDesktop("rt5580", edidSpec("QVR", 0x5580, "RT5580"));
    ASSERT_EQ(page->m_changeModeLabel->GetLabelText(), "Change Mode");

    Apply();
    EXPECT_FALSE(page->m_modeApplied);
    EXPECT_FALSE(page->m_busyIndicator->IsShown());
    EXPECT_EQ(row->m_failedModes, std::vector<int32_t>{0});
    EXPECT_TRUE(page->m_statusLabel->IsShown());
    EXPECT_EQ(page->m_statusLabel->GetLabelText(),
              "On a Wayland desktop, change the mode in the desktop's display settings.");
    EXPECT_FALSE(page->m_changeModeButton->IsShown());
    saveSettledUiShot(*frame, "config-page-wayland-mode");
    for (const wayland_desktop::x_output& output : wayland_desktop::x_outputs(desktop.x_display()))
        EXPECT_EQ(output.width, 1920) << output.name << ": Xwayland's mode stays";
    page->ReportApplyFailure();
    EXPECT_EQ(page->m_statusLabel->GetLabelText(),
              "On a Wayland desktop, change the mode in the desktop's display settings.");

    ::unsetenv(edid::platform::waylandOutputNamesVariable);
    ::unsetenv("WAYLAND_DISPLAY");
}

} // namespace
