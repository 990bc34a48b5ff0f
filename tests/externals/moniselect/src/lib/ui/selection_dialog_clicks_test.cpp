// The dialog's buttons pressed as a user presses them.

#include "selection_dialog_fixture.h"

#include "support/wx_screen_pixels.h"

#include <wx/uiaction.h>

namespace {

DeviceEntry* RowOfSerial(InspectedDialog* form, uint32_t serial)
{
    for (auto& [row, spacer] : form->m_rows) {
        if (row->m_device.info.serial == serial)
            return row;
    }
    return nullptr;
}

TEST_F(SelectionDialog, UseDeviceTakesThePressedRowsDevice)
{
    Open("AutoStart=0\n", TarvoMachine(2));
    InspectedDialog* form = Dialog();
    ASSERT_TRUE(Until([&] { return form->m_rows.size() == 2; }));
    DeviceEntry* second = form->m_rows[1].first;
    const uint32_t serial = second->m_device.info.serial;
    SimulatedPress(second->m_useButton);
    ASSERT_TRUE(Until([&] { return !dialog; }));
    ASSERT_NE(result.device, nullptr);
    EXPECT_EQ(result.device->serial, serial);
}

// With the refresh timer stopped: shows the pass that ran, then lets the
// next pass run to its end on the machine installed now.
void ShowPassAndDetect(InspectedDialog* form)
{
    ASSERT_TRUE(processWxEventsUntil(
        [&] { return DeviceDetectionGetState(&form->m_detection) != DetectionStateRunning; }));
    form->m_busy = true;
    form->UpdateDeviceList();
    form->m_busy = false;
    ASSERT_TRUE(processWxEventsUntil(
        [&] { return DeviceDetectionGetState(&form->m_detection) == DetectionStateSucceeded; }));
}

// "Use" pressed, and the machine changed before the tick that takes the
// device: the pressed row's device is found again, or nothing is taken
// when the row left.
TEST_F(SelectionDialog, UseDeviceFollowsItsRowThroughTheNextTick)
{
    std::string plugged = TarvoMachine(2);
    // Listed before the others, so the pressed row's index moves.
    plugged.insert(plugged.find("monitor slm0"), R"(monitor new adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=200
screen new 1920x1080@60 at 7680,0
)");
    struct Case {
        const char* what;
        std::string machine;
        bool taken;
    };
    const Case cases[] = {
        {"a third device plugged", plugged, true},
        {"the pressed row's device unplugged", TarvoMachine(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open("AutoStart=0\n", TarvoMachine(2));
        InspectedDialog* form = Dialog();
        ASSERT_TRUE(Until([&] { return form->m_rows.size() == 2; }));
        form->m_refreshTimer.Stop();
        ShowPassAndDetect(form);
        install(c.machine);
        ShowPassAndDetect(form);
        ASSERT_EQ(form->m_rows.size(), 2u);
        DeviceEntry* pressed = RowOfSerial(form, 124);
        ASSERT_NE(pressed, nullptr);
        SimulatedPress(pressed->m_useButton);
        form->m_refreshTimer.Start(500);
        if (c.taken) {
            ASSERT_TRUE(Until([&] { return !dialog; }));
            ASSERT_NE(result.device, nullptr);
            EXPECT_EQ(result.device->serial, 124u);
            EXPECT_EQ(DeviceDetectionGetDeviceCount(&result.detection), 4);
        } else {
            ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
            ASSERT_TRUE(Until([&] { return form->m_requestedDevice < 0; }));
            EXPECT_EQ(form->m_chosenDevice, nullptr);
            EXPECT_TRUE(form->IsShown());
        }
        CloseDialog();
    }
}

TEST_F(SelectionDialog, QuitHandsOverTheShownListWithoutADevice)
{
    Open("AutoStart=0\n", TarvoMachine(1));
    InspectedDialog* form = Dialog();
    ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
    DeviceList* shown = form->m_devices.devices;
    SimulatedPress(form->m_quitButton);
    ASSERT_TRUE(Until([&] { return !dialog; }));
    EXPECT_EQ(result.device, nullptr);
    EXPECT_EQ(result.detection.devices, shown);
    ASSERT_NE(result.detection.thread, nullptr);
    EXPECT_NE(DeviceDetectionGetState(&result.detection), DetectionStateRunning);
}

TEST_F(SelectionDialog, ConfigureOpensThePageForTheRow)
{
    Open("AutoStart=0\n", TarvoMachine(1));
    InspectedDialog* form = Dialog();
    ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
    DeviceEntry* row = form->m_rows[0].first;
    SimulatedPress(row->m_configureButton->IsShown() ? row->m_configureButton : row->m_configureErrorButton);
    ASSERT_TRUE(Until([&] { return form->m_subWindow == form->m_adjustDeviceConfigWindow; }));
    EXPECT_EQ(form->m_adjustDeviceConfigWindow->m_subtitleLabel->GetLabel(), wxString(row->m_device.displayName));
    EXPECT_EQ(form->m_adjustDeviceConfig->m_entry, row);
    EXPECT_FALSE(form->m_contentPanel->IsShown());
}

TEST_F(SelectionDialog, AnAdapterButtonSelectsItsAdapter)
{
    Open("AutoStart=0\nOverrideGPU=1\n", TarvoMachine(1));
    InspectedDialog* form = Dialog();
    ASSERT_TRUE(Until([&] { return form->m_adapterButtons.size() == 2 && form->m_rows.size() == 1; }));
    AdapterButton* nvidia = form->m_adapterButtons[0];
    AdapterButton* intel = form->m_adapterButtons[1];
    // No stored name: the recommended adapter is lit, nothing selected.
    EXPECT_TRUE(nvidia->m_selected);
    EXPECT_FALSE(intel->m_selected);
    EXPECT_EQ(form->m_selectedAdapter, L"");
    SimulatedPress(intel->m_button);
    ASSERT_TRUE(Until([&] { return intel->m_selected; }));
    EXPECT_FALSE(nvidia->m_selected);
    EXPECT_EQ(form->m_selectedAdapter, L"Intel(R) UHD Graphics 630");
    EXPECT_EQ(intel->m_button->m_colour, wxColour(42, 42, 42));
    EXPECT_EQ(nvidia->m_button->m_colour, wxColour(33, 33, 33));
}

TEST_F(SelectionDialog, ThePressOnTheTitleTextDragsTheDialog)
{
    Open("AutoStart=0\n", TarvoMachine(0));
    InspectedDialog* form = Dialog();
    const wxPoint before = form->GetPosition();
    wxUIActionSimulator mouse;
    const wxPoint start = form->m_titleLabel->GetScreenRect().GetPosition() + wxPoint(5, 5);
    mouse.MouseMove(start);
    ASSERT_TRUE(Until([&] { return wxGetMousePosition() == start; }));
    mouse.MouseDown();
    wxTheApp->Yield(true);
    const wxPoint end = start + wxPoint(-40, 30);
    mouse.MouseMove(end);
    ASSERT_TRUE(Until([&] { return wxGetMousePosition() == end && form->GetPosition() != before; }));
    mouse.MouseUp();
    wxTheApp->Yield(true);
    EXPECT_EQ(form->GetPosition(), before + wxPoint(-40, 30));
    EXPECT_TRUE(form->m_titleBar->m_moved);
}

TEST_F(SelectionDialog, TheHoverTimerLightsQuit)
{
    Open("AutoStart=0\n", TarvoMachine(0));
    InspectedDialog* form = Dialog();
    const wxColour normal = form->m_quitButton->GetBackgroundColour();
    wxUIActionSimulator mouse;
    mouse.MouseMove(form->m_quitButton->GetScreenRect().GetPosition() + wxPoint(3, 3));
    ASSERT_TRUE(Until([&] { return form->m_quitButton->GetBackgroundColour() == wxColour(255, 130, 94); }));
    mouse.MouseMove(form->GetScreenPosition() + wxPoint(form->GetSize().x / 2, 10));
    ASSERT_TRUE(Until([&] { return form->m_quitButton->GetBackgroundColour() == normal; }));
}

} // namespace
