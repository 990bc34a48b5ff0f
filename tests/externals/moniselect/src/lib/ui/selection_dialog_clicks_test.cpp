// The dialog's buttons pressed as a user presses them.

#include "selection_dialog_fixture.h"

#include "support/wx_screen_pixels.h"

#include "pixel_size_form.h"

#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

// Scans the row pairs in order and returns the first row whose device has the serial, or nullptr
// when none matches; rows are looked up by serial because a rebuild can change a row's index.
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
    // With auto-start off the countdown cannot take a device before the press.
    Open("AutoStart=0\n", TarvoMachine(2));
    InspectedDialog* form = Dialog();
    ASSERT_TRUE(Until([&] { return form->m_rows.size() == 2; }));
    DeviceEntry* second = form->m_rows[1].first;
    const uint32_t serial = second->m_device.info.serial;
    SimulatedPress(second->m_useButton);
    // The dialog pointer clears once the finish step has run, so the result is only read after
    // that.
    ASSERT_TRUE(Until([&] { return !dialog; }));
    ASSERT_NE(result.device, nullptr);
    EXPECT_EQ(result.device->serial, serial);
}

// "Use" pressed, and the machine changed before the tick that takes the
// device: the pressed row's device is found again, or nothing is taken
// when the row left.
TEST_F(SelectionDialog, UseDeviceFollowsItsRowThroughTheNextTick)
{
    // The third device, serial 200, sits ahead of slm0, so after the plug the row with serial 124
    // is no longer at the index it had.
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
        InspectedDialog* form = OpenHeld(TarvoMachine(2), 2);
        ASSERT_TRUE(form);
        // The first pass is shown; the machine then changes, and the next pass is still shown with
        // two rows, so the press lands before any tick brings the change.
        ShowPassAndDetect(form);
        install(c.machine);
        ShowPassAndDetect(form);
        ASSERT_EQ(form->m_rows.size(), 2u);
        // Serial 124 is the row that stays in both cases: the plugged machine keeps it, while
        // TarvoMachine(1) drops it.
        DeviceEntry* pressed = RowOfSerial(form, 124);
        ASSERT_NE(pressed, nullptr);
        SimulatedPress(pressed->m_useButton);
        // Restarting the refresh timer lets the tick that takes the pressed device run against the
        // changed machine.
        form->m_refreshTimer.Start(500);
        if (c.taken) {
            ASSERT_TRUE(Until([&] { return !dialog; }));
            ASSERT_NE(result.device, nullptr);
            EXPECT_EQ(result.device->serial, 124u);
            // Four entries, the desk plus three devices, show that the list handed over is the one
            // detected after the plug, not the one shown at the press.
            EXPECT_EQ(DeviceDetectionGetDeviceCount(&result.detection), 4);
        } else {
            ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
            // A device that left resets the request to a negative index rather than taking another
            // row's device.
            ASSERT_TRUE(Until([&] { return form->m_requestedDevice < 0; }));
            EXPECT_EQ(form->m_chosenDevice, nullptr);
            EXPECT_TRUE(form->IsShown());
        }
        CloseDialog();
    }
}

TEST_F(SelectionDialog, QuitHandsOverTheShownListWithoutADevice)
{
    // A baseline, because other tests and the fixture may leave detection threads alive.
    const DetectionThreadCount before = DeviceDetectionThreadCount();
    // No tick between the press and the finish step shows a newer list.
    InspectedDialog* form = OpenHeld(TarvoMachine(1), 1);
    ASSERT_TRUE(form);
    // Kept to check that Quit hands over this very list, not a newer pass.
    DeviceList* shown = form->m_devices.devices;
    SimulatedPress(form->m_quitButton);
    ASSERT_TRUE(Until([&] { return !dialog; }));
    EXPECT_EQ(result.device, nullptr);
    EXPECT_EQ(result.detection.devices, shown);
    ASSERT_NE(result.detection.thread, nullptr);
    EXPECT_NE(DeviceDetectionGetState(&result.detection), DetectionStateRunning);
    // The dialog stopped its background thread; the result's waits.
    const DetectionThreadCount after = DeviceDetectionThreadCount();
    EXPECT_EQ(after.alive - before.alive, 1);
    EXPECT_EQ(after.idle - before.idle, 1);
}

TEST_F(SelectionDialog, ConfigureOpensThePageForTheRow)
{
    Open("AutoStart=0\n", TarvoMachine(1));
    InspectedDialog* form = Dialog();
    ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
    DeviceEntry* row = form->m_rows[0].first;
    // Whichever of the two configure buttons the row shows opens the same page.
    SimulatedPress(row->m_configureButton->IsShown() ? row->m_configureButton : row->m_configureErrorButton);
    ASSERT_TRUE(Until([&] { return form->m_subWindow == form->m_adjustDeviceConfigWindow; }));
    EXPECT_EQ(form->m_adjustDeviceConfigWindow->m_subtitleLabel->GetLabel(), wxString(row->m_device.displayName));
    EXPECT_EQ(form->m_adjustDeviceConfig->m_entry, row);
    // The page replaces the content panel rather than opening over it.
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
    // The lit default is not stored until a button is pressed.
    EXPECT_EQ(form->m_selectedAdapter, L"");
    SimulatedPress(intel->m_button);
    ASSERT_TRUE(Until([&] { return intel->m_selected; }));
    EXPECT_FALSE(nvidia->m_selected);
    EXPECT_EQ(form->m_selectedAdapter, L"Intel(R) UHD Graphics 630");
    // The selected button is painted the lighter grey, the other the darker one.
    EXPECT_EQ(intel->m_button->m_colour, wxColour(42, 42, 42));
    EXPECT_EQ(nvidia->m_button->m_colour, wxColour(33, 33, 33));
}

TEST_F(SelectionDialog, ThePressOnTheTitleTextDragsTheDialog)
{
    Open("AutoStart=0\n", TarvoMachine(0));
    InspectedDialog* form = Dialog();
    const wxPoint before = form->GetPosition();
    wxUIActionSimulator mouse;
    // Five pixels inside the label, so the press lands on the title text itself.
    const wxPoint start = form->m_titleLabel->GetScreenRect().GetPosition() + wxPoint(5, 5);
    mouse.MouseMove(start);
    // Simulated input arrives asynchronously; each step waits until the pointer is really there.
    ASSERT_TRUE(Until([&] { return wxGetMousePosition() == start; }));
    mouse.MouseDown();
    // The press must be handled before the move, or the move is not seen as a drag.
    wxTheApp->Yield(true);
    const wxPoint end = start + wxPoint(-40, 30);
    mouse.MouseMove(end);
    ASSERT_TRUE(Until([&] { return wxGetMousePosition() == end && form->GetPosition() != before; }));
    mouse.MouseUp();
    wxTheApp->Yield(true);
    // The dialog moves by exactly the pointer's offset, and m_moved records the drag.
    EXPECT_EQ(form->GetPosition(), before + wxPoint(-40, 30));
    EXPECT_TRUE(form->m_titleBar->m_moved);
}

TEST_F(SelectionDialog, TheHoverTimerLightsQuit)
{
    Open("AutoStart=0\n", TarvoMachine(0));
    InspectedDialog* form = Dialog();
    wxUIActionSimulator mouse;
    // Away from Quit first: an earlier test may have left the pointer there.
    const wxPoint away = form->GetScreenPosition() + wxPoint(form->GetSize().x / 2, 10);
    mouse.MouseMove(away);
    ASSERT_TRUE(Until([&] { return wxGetMousePosition() == away; }));
    const wxColour normal = wxColour(242, 108, 78);
    // Waits for the plain colour first, so the hover colour seen next comes from this move.
    ASSERT_TRUE(Until([&] { return form->m_quitButton->GetBackgroundColour() == normal; }));
    mouse.MouseMove(form->m_quitButton->GetScreenRect().GetPosition() + wxPoint(3, 3));
    ASSERT_TRUE(Until([&] { return form->m_quitButton->GetBackgroundColour() == wxColour(255, 130, 94); }));
    mouse.MouseMove(away);
    ASSERT_TRUE(Until([&] { return form->m_quitButton->GetBackgroundColour() == normal; }));
}

// Answers the pixel size form from inside its modal loop once it is up;
// a timer looks for it, as the modal loop runs timers.
class PixelSizeAnswer : public wxTimer {
public:
    // Starts polling at once, every 50 ms, so it must exist before the press that opens the modal
    // form.
    explicit PixelSizeAnswer(std::function<void(PixelSizeForm&)> answer)
        : answer_(std::move(answer))
    {
        Start(50);
    }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* form = dynamic_cast<PixelSizeForm*>(window);
            if (form && form->IsModal() && form->IsShownOnScreen()) {
                // Stopped before the answer runs, since the answer pumps events and a further tick
                // would answer again.
                Stop();
                answer_(*form);
                return;
            }
        }
    }

private:
    std::function<void(PixelSizeForm&)> answer_;
};

// The buttons of a form in construction order: OK before Cancel.
std::vector<PanelButton*> ButtonsOf(wxWindow* form)
{
    // Filters the global button registry by top-level parent; its order is the order in which the
    // buttons were registered.
    std::vector<PanelButton*> buttons;
    for (PanelButton* button : PanelButton::s_buttons) {
        if (wxGetTopLevelParent(button) == form)
            buttons.push_back(button);
    }
    return buttons;
}

wxTextCtrl* TextFieldOf(wxWindow* window)
{
    // Depth-first, the window itself included; returns the first text field found, or nullptr.
    if (auto* field = dynamic_cast<wxTextCtrl*>(window))
        return field;
    for (wxWindow* child : window->GetChildren()) {
        if (wxTextCtrl* field = TextFieldOf(child))
            return field;
    }
    return nullptr;
}

// Rows exist only for the maker's devices, so the row is pointed at the
// desk monitor to reach the question an ordinary monitor asks.
TEST_F(SelectionDialog, UseOnAnOrdinaryMonitorAsksForItsPixelSize)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK with 8" : "Cancel");
        Open("AutoStart=0\n", TarvoMachine(1));
        InspectedDialog* form = Dialog();
        ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
        // Device 0 of the shown list is the desk, which has no model, so it asks for a pixel size.
        ASSERT_EQ(DeviceDetectionGetDeviceInfo(&form->m_devices, 0)->model, uint32_t(DeviceModelNone));
        DeviceEntry* row = form->m_rows[0].first;
        // Repointing the row's index makes its Use button act on the desk.
        row->m_deviceIndex = 0;
        bool answered = false;
        PixelSizeAnswer answer([&](PixelSizeForm& question) {
            answered = true;
            if (ok) {
                wxTextCtrl* field = TextFieldOf(&question);
                ASSERT_NE(field, nullptr);
                field->SetFocus();
                // Selecting everything first makes the typed 8 replace whatever the field held.
                field->SelectAll();
                wxUIActionSimulator keys;
                keys.Text("8");
                // Return is sent only once the 8 is in the field, or the form would accept the old
                // value.
                ASSERT_TRUE(processWxEventsUntil([&] { return field->GetValue() == "8"; }));
                keys.Char(WXK_RETURN);
            } else {
                const std::vector<PanelButton*> buttons = ButtonsOf(&question);
                ASSERT_EQ(buttons.size(), 2u);
                // The second button is Cancel, going by the construction order.
                SimulatedPress(buttons[1]);
            }
            processWxEventsUntil([&] { return !question.IsModal(); });
            // A form still modal is ended with -2 so the test cannot hang in its loop.
            if (question.IsModal())
                question.EndModal(-2);
        });
        SimulatedPress(row->m_useButton);
        if (ok) {
            ASSERT_TRUE(Until([&] { return !dialog; }));
            EXPECT_TRUE(answered);
            ASSERT_NE(result.device, nullptr);
            EXPECT_EQ(result.device->model, uint32_t(DeviceModelNone));
            // The typed 8 arrives in the result as 8e-6.
            EXPECT_EQ(result.device->pixelSize, 8e-6f);
        } else {
            // A cancel restarts the refresh timer and leaves the dialog open with nothing
            // requested.
            ASSERT_TRUE(Until([&] { return answered && form->m_refreshTimer.IsRunning(); }));
            EXPECT_EQ(form->m_chosenDevice, nullptr);
            EXPECT_EQ(form->m_requestedDevice, -1);
            EXPECT_TRUE(form->IsShown());
        }
        CloseDialog();
    }
}

} // namespace
