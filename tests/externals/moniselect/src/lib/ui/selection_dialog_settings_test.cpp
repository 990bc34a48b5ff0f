// The dialog's ini file: what each stored value makes of the dialog and its
// settings page, and what the dialog writes back.

#include "selection_dialog_fixture.h"

namespace {

TEST_F(SelectionDialog, StoredSettingsAndWhatIsWrittenBack)
{
    struct Case {
        const char* what;
        const char* ini;
        int delay;
        bool countdown;
        int strip;
        // What the file holds after the settings page is closed untouched.
        std::vector<const char*> written;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"a delay below a second", "AutoStart=500\n", 3000, true, 3000, {"AutoStart=3000"}, {}},
        {"auto-start off", "AutoStart=0\n", 0, false, 0, {"AutoStart=0"}, {}},
        // The strip knows only whole seconds: closing the page turns the
        // hand-set delay off.
        {"a hand-set 1.5 s", "AutoStart=1500\n", 1500, true, 0, {"AutoStart=0"}, {}},
        // Outside what the page offers: the default, written back.
        {"a negative delay", "AutoStart=-5\n", 3000, true, 3000, {"AutoStart=3000"}, {}},
        {"a delay longer than the page offers", "AutoStart=5001\n", 3000, true, 3000, {"AutoStart=3000"}, {}},
        {"a delay that 32 bits cannot hold", "AutoStart=2147483648\n", 3000, true, 3000, {"AutoStart=3000"}, {}},
        {"a stored adapter without the override",
         "OverrideGPU=0\nSelectedAdapter=Old Card\nSelectedAdapterLowPart=77\nSelectedAdapterHighPart=3\n", 3000, true,
         3000, {"OverrideGPU=0", "SelectedAdapter=Old Card", "SelectedAdapterLowPart=77", "SelectedAdapterHighPart=3"},
         {}},
        {"the override on", "OverrideGPU=1\n", 3000, true, 3000,
         {"OverrideGPU=1", "SelectedAdapter=", "SelectedAdapterLowPart=0", "SelectedAdapterHighPart=0"}, {}},
        {"nothing stored", "", 3000, true, 3000, {"GraphicsAPI=Direct3D11", "AutoStart=3000"},
         {"PermanentChanges", "SelectedAdapter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.ini, TarvoMachine(0));
        InspectedDialog* form = Dialog();
        EXPECT_EQ(form->m_autoStartDelay, c.delay);
        EXPECT_EQ(form->m_autoStart, c.countdown);
        EXPECT_EQ(form->m_subtitleLabel->IsShown(), c.countdown);
        EXPECT_EQ(form->m_settings->m_autoStartSetting->m_delay, c.strip);

        SimulatedPress(form->m_settingsButton);
        ASSERT_TRUE(Until([&] { return form->m_subWindow == form->m_settingsWindow; }));
        EXPECT_TRUE(form->m_settingsWindow->IsShown());
        EXPECT_FALSE(form->m_contentPanel->IsShown());
        EXPECT_EQ(form->m_settingsWindow->m_subtitleLabel->GetLabel(), "Pixolune v3.1");
        // The settings button leaves the countdown for good.
        EXPECT_FALSE(form->m_autoStart);
        SimulatedPress(form->m_settings->m_buttonClose);
        ASSERT_TRUE(Until([&] { return form->m_subWindow == nullptr; }));
        EXPECT_TRUE(form->m_contentPanel->IsShown());
        // Written at once, not only when the dialog ends.
        const std::string text = IniText();
        for (const char* line : c.written)
            EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << " in\n" << text;
        for (const char* key : c.absent)
            EXPECT_EQ(text.find(key), std::string::npos) << key << " in\n" << text;
        EXPECT_NE(text.find("GraphicsAPI=Direct3D11\n"), std::string::npos);

        CloseDialog();
    }
}

TEST_F(SelectionDialog, PermanentChangesAreReadNeverWritten)
{
    Open("PermanentChanges=1\n", TarvoMachine(0));
    EXPECT_TRUE(Dialog()->m_adjustDeviceConfig->m_permanentChanges);
    Dialog()->SaveSettings();
    EXPECT_NE(IniText().find("PermanentChanges=1"), std::string::npos);
    Dialog()->m_adjustDeviceConfig->m_permanentChanges = false;
    Dialog()->SaveSettings();
    EXPECT_NE(IniText().find("PermanentChanges=1"), std::string::npos);
}

// Choices made on the settings page are in the file once it closes, and
// the next tick shows the adapter strip the override asks for.
TEST_F(SelectionDialog, ChoicesOnThePageReachTheFile)
{
    Open("AutoStart=0\n", TarvoMachine(1));
    InspectedDialog* form = Dialog();
    ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
    EXPECT_FALSE(form->m_gpuPanel->IsShown());
    SimulatedPress(form->m_settingsButton);
    ASSERT_TRUE(Until([&] { return form->m_subWindow == form->m_settingsWindow; }));
    form->m_settings->m_autoStartSetting->SetDelay(5000);
    OnOffSwitch* override = form->m_settings->m_overrideSwitch;
    // The pill the switch shows.
    for (PanelButton* pill : PanelButton::s_buttons) {
        if (pill->GetParent() == override && pill->IsShown()) {
            SimulatedPress(pill);
            break;
        }
    }
    ASSERT_TRUE(Until([&] { return override->m_value; }));
    SimulatedPress(form->m_settings->m_buttonClose);
    ASSERT_TRUE(Until([&] { return form->m_subWindow == nullptr; }));
    EXPECT_TRUE(form->m_overrideGpu);
    EXPECT_EQ(form->m_autoStartDelay, 5000);
    const std::string text = IniText();
    EXPECT_NE(text.find("AutoStart=5000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OverrideGPU=1\n"), std::string::npos) << text;
    EXPECT_TRUE(Until([&] { return form->m_gpuPanel->IsShown() && form->m_adapterButtons.size() == 2; }));
}

} // namespace
