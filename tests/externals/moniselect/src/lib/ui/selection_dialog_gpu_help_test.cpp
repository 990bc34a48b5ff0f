// The graphics-card row of the device configuration page clicked as a user
// clicks it, on the card's name: the help it opens follows the page's
// verdict on the selected mode and on the graphics cards, and shows its
// texts whole beside the page, also for a long adapter name.

#include "selection_dialog_fixture.h"
#include "shown_whole.h"

#include "adjust_device_config_item.h"
#include "gpu_help.h"
#include "sidebar_item.h"
#include "static_text_auto_wrap.h"

#include <wx/generic/hyperlink.h>

#include <vector>

namespace {

const char* const driverConfiguration =
    "In order to use this mode, the NVIDIA driver configurtion needs to be updated.";
const char* const defaultDriver =
    "You are using the default driver. We highly recommend using the proprietary driver.";
const char* const unsupportedMode =
    "Your graphics card does not support the selected mode. We recommend using a NVIDIA graphics card.";
const char* const otherAdapter =
    "Computations will be done with another graphics adapter than the one the SLM is connected to. Please make "
    "sure your primary screen is connected to the same adapter as the SLM.";

const char* const rtx3060 = "NVIDIA GeForce RTX 3060";
// The longest card name of the simulated machines, and a made-up one.
const char* const rtx3060ti = "NVIDIA GeForce RTX 3060 Ti";
const char* const madeUpName = "Veltrano Imaginary Visual Compute Adapter 9000 Ultra Edition";

// The desk of TarvoMachine with one SLM of the maker beside it, on the
// NVIDIA card named `card`, with NVIDIA's driver or without it.
std::string MachineWith(const std::string& slm, bool nvidiaDriver, const std::string& card = rtx3060)
{
    std::string text = R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc=")" + card + R"("
adapter igpu pci=8086:9BC8 vram=512 shared desc="Intel(R) UHD Graphics 630"
monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
screen  desk 3840x2160@60 at 0,0 primary
)";
    if (nvidiaDriver)
        text += "driver gpu0 nvidia\n";
    return text + slm;
}

// A SOLV-2 at its first mode; its 4000 x 2464 mode needs a custom timing.
const std::string solv = R"(monitor slm adapter=gpu0 connector=DP id=QVR product=0x9518 name="QV SOLV-2" serial=937420001
screen slm 3840x2160@60 at 3840,0
)";
const std::string tarvo = R"(monitor slm adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen slm 1920x1080@60 at 3840,0
)";
// A device whose second mode (1920 x 1200) its output does not offer.
const std::string twoModes = R"(monitor slm adapter=gpu0 connector=HDMI id=QVR product=0x4817 name="QUORVEL1080"
screen slm 1920x1080@60 at 3840,0
modes slm 1920x1080@60
)";

// The advice texts that the help shows on the screen.
std::vector<wxString> ShownAdvice(wxWindow* window)
{
    std::vector<wxString> shown;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<StaticTextAutoWrap*>(child); text && text->IsShownOnScreen())
            shown.push_back(Unwrapped(text->GetLabel()));
        const std::vector<wxString> inner = ShownAdvice(child);
        shown.insert(shown.end(), inner.begin(), inner.end());
    }
    return shown;
}

TEST_F(SelectionDialog, TheGraphicsCardRowOpensTheHelpThatTheVerdictCallsFor)
{
    struct Case {
        const char* what;
        std::string ini;
        std::string machine;
        bool pickIntel; // the user picks the Intel adapter for rendering
        int mode;       // the mode selected on the page; -1 the one it opens with
        const char* verdict;
        const char* advice; // null: the click opens nothing
        const char* card;
        const char* shot;
    };
    const Case cases[] = {
        {"a mode that needs a custom timing", "AutoStart=0\n", MachineWith(solv, true), false, 1,
         "Apply mode to test.", driverConfiguration, rtx3060, "gpu-help-driver-configuration"},
        {"NVIDIA's card on the default driver", "AutoStart=0\n", MachineWith(tarvo, false), false, -1,
         "Selected mode supported.", defaultDriver, rtx3060, "gpu-help-default-driver"},
        {"a mode the output does not offer", "AutoStart=0\n", MachineWith(twoModes, true), false, 1,
         "Unsupported mode.", unsupportedMode, rtx3060, "gpu-help-unsupported-mode"},
        {"rendering on another adapter", "AutoStart=0\nOverrideGPU=1\n", MachineWith(tarvo, true), true, -1,
         "Selected mode supported.", otherAdapter, rtx3060, "gpu-help-other-adapter"},
        {"a usable mode on the SLM's adapter", "AutoStart=0\n", MachineWith(tarvo, true), false, -1,
         "Selected mode supported.", nullptr, rtx3060, nullptr},
        {"the longest simulated card name", "AutoStart=0\n", MachineWith(tarvo, false, rtx3060ti), false, -1,
         "Selected mode supported.", defaultDriver, rtx3060ti, "gpu-help-longest-name"},
        {"a made-up name of 60 characters", "AutoStart=0\n", MachineWith(twoModes, true, madeUpName), false, 1,
         "Unsupported mode.", unsupportedMode, madeUpName, "gpu-help-long-name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.ini, c.machine);
        InspectedDialog* form = Dialog();
        ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
        if (c.pickIntel) {
            ASSERT_TRUE(Until([&] { return form->m_adapterButtons.size() == 2; }));
            AdapterButton* intel = form->m_adapterButtons[1];
            SimulatedPress(intel->m_button);
            ASSERT_TRUE(Until([&] { return intel->m_selected; }));
        }
        DeviceEntry* row = form->m_rows[0].first;
        SimulatedPress(row->m_configureButton->IsShown() ? row->m_configureButton : row->m_configureErrorButton);
        ASSERT_TRUE(Until([&] { return form->m_subWindow == form->m_adjustDeviceConfigWindow; }));
        AdjustDeviceConfig* page = form->m_adjustDeviceConfig;
        SubWindow* window = form->m_adjustDeviceConfigWindow;
        if (c.mode >= 0) {
            SimulatedPress(page->m_modeItems.at(size_t(c.mode)));
            ASSERT_TRUE(Until([&] { return page->m_selectedMode == c.mode; }));
        }
        EXPECT_EQ(page->m_gpuItem->m_statusLabel->GetLabelText(), c.verdict);

        // A press on the card's name; the page has answered it once the
        // press went past.
        wxStaticText* name = page->m_gpuItem->m_nameLabel;
        EXPECT_EQ(name->GetLabelText(), c.card);
        bool pressed = false;
        auto spy = [&](wxMouseEvent& event) {
            pressed = true;
            event.Skip();
        };
        name->Bind(wxEVT_LEFT_DOWN, spy);
        SimulatedPress(name);
        ASSERT_TRUE(Until([&] { return pressed; }));
        name->Unbind(wxEVT_LEFT_DOWN, spy);
        if (!c.advice) {
            wxTheApp->Yield(true);
            EXPECT_FALSE(window->m_sideFrame->IsShown());
            CloseDialog();
            continue;
        }
        ASSERT_TRUE(Until([&] { return window->m_sideFrame->IsShownOnScreen(); }));
        auto* help = dynamic_cast<GpuHelp*>(window->m_helpPage);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->m_owner, page);
        EXPECT_EQ(Unwrapped(window->m_sideTitleLabel->GetLabelText()), "Graphics Card");
        EXPECT_EQ(Unwrapped(window->m_sideSubtitleLabel->GetLabelText()), c.card);
        EXPECT_EQ(ShownAdvice(help), std::vector<wxString>{c.advice});
        EXPECT_EQ(help->m_driverConfigLink->GetURL(), form->m_helpUrl + "LinuxGraphicsDriver.htm");
        wxTheApp->Yield(true);
        // Within the dialog, each text whole in it; the frame's close button
        // among them.
        EXPECT_TRUE(form->GetScreenRect().Contains(window->m_sideFrame->GetScreenRect()));
        ExpectShownWhole(window->m_sideFrame);
        EXPECT_TRUE(window->m_buttonClose->IsShownOnScreen());
        EXPECT_TRUE(saveSettledUiShot(*form, c.shot));
        CloseDialog();
    }
}

} // namespace
