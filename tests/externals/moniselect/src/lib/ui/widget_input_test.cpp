// The widgets as a user meets them: dragging the dialog by its title bar,
// clicking a switch and the auto-start choices.

#include "auto_start_setting.h"
#include "bind_with_children.h"
#include "device_selection_form_base.h"
#include "form_kit.h"
#include "on_off_switch.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

// Borderless device selection form that forwards every left press on the title text, or on any of
// its children, to the title bar, so the whole bar acts as a grip. It also opens the bar and label
// members to the tests.
struct DraggableDialog : DeviceSelectionFormBase {
    DraggableDialog()
        : DeviceSelectionFormBase(nullptr, wxID_ANY, "Device Selection", wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_NONE)
    {
        // The title text covers the bar: its presses go to the bar, as the
        // dialog hands them on.
        BindWithChildren(m_titleTextPanel, wxEVT_LEFT_DOWN, &DraggableDialog::OnTitlePress, this);
    }
    // Converts the press position from the pressed child's client coordinates to the bar's, by way
    // of screen coordinates, then calls the bar's own press handler. For example, a press at (5,3)
    // in a child at screen (100,40), with the bar at screen (40,30), reaches the bar as (65,13).
    void OnTitlePress(wxMouseEvent& event)
    {
        auto* from = static_cast<wxWindow*>(event.GetEventObject());
        event.SetPosition(m_titleBar->ScreenToClient(from->ClientToScreen(event.GetPosition())));
        m_titleBar->OnLeftDown(event);
    }
    using DeviceSelectionFormBase::m_titleBar;
    using DeviceSelectionFormBase::m_titleLabel;
};

class TitleBarDrag : public ::testing::Test {
protected:
    // Places the dialog at (40,30) and waits until the screen reports it there, because every
    // expected position in the tests is an offset from that point. The grip point is 10 px below
    // the bar's top, at 20 px less than the label's x offset.
    void SetUp() override
    {
        dialog = new DraggableDialog;
        dialog->Move(40, 30);
        dialog->Show();
        ASSERT_TRUE(processWxEventsUntil([&] { return dialog->GetScreenPosition() == wxPoint(40, 30); }));
        grip = dialog->m_titleBar->GetScreenPosition() + wxPoint(dialog->m_titleLabel->GetPosition().x - 20, 10);
        mouse.MouseMove(grip);
        // The simulator's motion arrives asynchronously, so the pointer is confirmed at the grip
        // before any test presses the button.
        processWxEventsUntil([&] { return wxGetMousePosition() == grip; });
    }
    void TearDown() override
    {
        // Releases the button in case a test stopped mid-drag. Destroy only schedules deletion, so
        // Yield processes the pending events and the dialog is gone before the next test.
        mouse.MouseUp();
        dialog->Destroy();
        wxTheApp->Yield(true);
    }

    // Moves the pointer in steps so that the bar sees motion.
    void DragBy(wxPoint by)
    {
        // Four moves of a quarter each, truncated by integer division. Dragging by (30,30) goes
        // through offsets 7, 15, 22 and 30, and the last step always lands exactly on grip + by.
        for (int step = 1; step <= 4; ++step) {
            const wxPoint to = grip + wxPoint(by.x * step / 4, by.y * step / 4);
            mouse.MouseMove(to);
            processWxEventsUntil([&] { return wxGetMousePosition() == to; });
        }
    }

    // Created in SetUp and destroyed in TearDown, so each test gets a fresh dialog at (40,30).
    DraggableDialog* dialog = nullptr;
    wxPoint grip;
    wxUIActionSimulator mouse;
};

// A press, a drag of (60,40) and a release move the dialog from (40,30) to (100,70) and set
// m_moved. Later motion without the button must neither move the dialog nor clear the flag.
TEST_F(TitleBarDrag, TheDialogFollowsTheDragAndRemembersItWasMoved)
{
    EXPECT_FALSE(dialog->m_titleBar->m_moved);
    mouse.MouseDown();
    ASSERT_TRUE(processWxEventsUntil([&] { return dialog->m_titleBar->m_dragging; }));
    DragBy(wxPoint(60, 40));
    mouse.MouseUp();
    ASSERT_TRUE(processWxEventsUntil([&] { return !dialog->m_titleBar->m_dragging; }));
    EXPECT_TRUE(processWxEventsUntil([&] { return dialog->GetScreenPosition() == wxPoint(100, 70); }))
        << dialog->GetScreenPosition().x << "," << dialog->GetScreenPosition().y;
    saveUiShot(screenPixels(*dialog), "device_selection_dragged");
    EXPECT_TRUE(dialog->m_titleBar->m_moved);
    // Restarts from wherever the pointer ended up, so the second DragBy measures from there and
    // not from the old grip.
    grip = wxGetMousePosition();
    DragBy(wxPoint(30, 30)); // no button: no move, and the flag stays
    EXPECT_EQ(dialog->GetScreenPosition(), wxPoint(100, 70));
    EXPECT_TRUE(dialog->m_titleBar->m_moved);
}

// Two ways a drag must end without moving the dialog: losing mouse capture, and motion that
// arrives with the button up.
TEST_F(TitleBarDrag, ALostCaptureOrAnUnseenReleaseEndsTheDrag)
{
    mouse.MouseDown();
    ASSERT_TRUE(processWxEventsUntil([&] { return dialog->m_titleBar->m_dragging; }));
    // Another window takes the mouse mid-drag.
    dialog->m_titleBar->ReleaseMouse();
    wxMouseCaptureLostEvent lost(dialog->m_titleBar->GetId());
    dialog->m_titleBar->ProcessWindowEvent(lost);
    EXPECT_FALSE(dialog->m_titleBar->m_dragging);
    DragBy(wxPoint(50, 50));
    // The drag had already ended, so the dialog is still where SetUp put it.
    EXPECT_EQ(dialog->GetScreenPosition(), wxPoint(40, 30));
    mouse.MouseUp();

    // A press handed to the bar whose release went elsewhere.
    mouse.MouseMove(grip);
    processWxEventsUntil([&] { return wxGetMousePosition() == grip; });
    // A synthetic press starts a drag while the real button is up. The following motion therefore
    // carries no held button, and the bar must take that as a release it never saw.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(dialog->m_titleBar->ScreenToClient(grip));
    dialog->m_titleBar->ProcessWindowEvent(press);
    ASSERT_TRUE(dialog->m_titleBar->m_dragging);
    DragBy(wxPoint(50, 50));
    EXPECT_EQ(dialog->GetScreenPosition(), wxPoint(40, 30));
    EXPECT_FALSE(dialog->m_titleBar->m_dragging);
    EXPECT_FALSE(dialog->m_titleBar->m_moved);
}

// A dark 900x200 frame with a vertical sizer that the tests fill with the widget under test.
class WidgetClicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "clicks", wxPoint(20, 20), wxSize(900, 200));
        frame->SetBackgroundColour(wxColour(33, 33, 33));
        sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
    }
    void TearDown() override { frame->Destroy(); }

    // Layout runs after Show so the sizer has placed the children. The wait keeps clicks and pixel
    // reads from happening before the frame is on screen.
    void ShowAll()
    {
        frame->Show();
        frame->Layout();
        processWxEventsUntil([&] { return frame->IsShownOnScreen(); });
    }
    static void ClickOn(wxWindow* window)
    {
        wxUIActionSimulator mouse;
        // The window's screen position plus half its size. A 100x30 window at (200,50) gives
        // (250,65).
        const wxPoint centre = window->GetScreenRect().GetPosition() + window->GetSize() / 2;
        mouse.MouseMove(centre);
        processWxEventsUntil([&] { return wxGetMousePosition() == centre; });
        mouse.MouseClick();
    }

    wxFrame* frame = nullptr;
    wxBoxSizer* sizer = nullptr;
};

// Opens the switch's protected pills, label and off text to the tests.
struct ClickableSwitch : OnOffSwitch {
    using OnOffSwitch::OnOffSwitch;
    using OnOffSwitch::m_buttonOff;
    using OnOffSwitch::m_buttonOn;
    using OnOffSwitch::m_label;
    using OnOffSwitch::m_textOff;
};

// Exactly the pill of the switch's value shows, at the switch's left edge, the
// label beside it.
void ExpectPillInPlace(const ClickableSwitch* toggle)
{
    // m_value picks which pill must be visible: the on pill when it is true, the off pill
    // otherwise.
    PanelButton* shown = toggle->m_value ? toggle->m_buttonOn : toggle->m_buttonOff;
    PanelButton* hidden = toggle->m_value ? toggle->m_buttonOff : toggle->m_buttonOn;
    EXPECT_TRUE(shown->IsShown());
    EXPECT_FALSE(hidden->IsShown());
    EXPECT_EQ(shown->GetPosition().x, 0);
    // GetRight is the last pixel of the pill, so adding 1 gives the first pixel after it, and the
    // label follows a 5 DIP gap. A 40 px pill at x 0 puts the label at 40 + DipToPx(5).
    EXPECT_EQ(toggle->m_label->GetPosition().x, shown->GetRect().GetRight() + 1 + DipToPx(5));
}

TEST_F(WidgetClicks, ASwitchToggledByItsTextTellsItsOwnerTheNewValue)
{
    auto* toggle = new ClickableSwitch(frame, "Override & Default Rendering GPU");
    sizer->Add(toggle);
    ShowAll();
    EXPECT_EQ(toggle->m_label->GetLabelText(), "Override & Default Rendering GPU");
    EXPECT_FALSE(toggle->m_value);
    ExpectPillInPlace(toggle);
    int seen = -1;
    // seen stays -1 until a left press reaches the switch itself. Expecting 1 means m_value had
    // already turned true by then.
    toggle->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { seen = toggle->m_value; });
    ClickOn(toggle->m_textOff);
    ASSERT_TRUE(processWxEventsUntil([&] { return seen != -1; }));
    EXPECT_EQ(seen, 1);
    ExpectPillInPlace(toggle);
    saveUiShot(screenPixels(*toggle), "on_off_switch_on");
    // Setting the value in code, not by click, must restore the off pill's place as well.
    toggle->SetValue(false);
    ExpectPillInPlace(toggle);
}

// The loop runs twice: once with the switch inserted first in the frame's sizer, once on a 600x60
// panel that has no sizer.
TEST_F(WidgetClicks, ASwitchLaysOutItsPillsWhateverItsParentDoes)
{
    // The parent's layout resizes the switch in a sizer; a parent without a
    // sizer leaves it alone.
    wxWindow* const parents[] = {frame, new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 60))};
    sizer->Add(parents[1]);
    for (wxWindow* parent : parents) {
        SCOPED_TRACE(parent == frame ? "in a sizer" : "without a sizer");
        auto* toggle = new ClickableSwitch(parent, "Override Default Rendering GPU");
        if (parent == frame)
            sizer->Insert(0, toggle);
        ShowAll();
        // false, true, false covers both transitions, each starting from a layout already done
        // once.
        for (bool value : {false, true, false}) {
            toggle->SetValue(value);
            ExpectPillInPlace(toggle);
        }
    }
}

struct ClickableAutoStart : AutoStartSetting {
    using AutoStartSetting::AutoStartSetting;
    // index must be 0 to 5: 0 is off, and 1 to 5 are the seconds in order. There is no bounds
    // check.
    PanelButton* Button(int index) const
    {
        PanelButton* const buttons[] = {m_offButton,         m_oneSecondButton,  m_twoSecondsButton,
                                        m_threeSecondsButton, m_fourSecondsButton, m_fiveSecondsButton};
        return buttons[index];
    }
    using AutoStartSetting::m_fiveSecondsLabel;
    using AutoStartSetting::m_fourSecondsLabel;
    using AutoStartSetting::m_offLabel;
};

// Exactly the button of `chosen` (0 off, 1-5 seconds) carries its colour, and
// the screen shows it.
void ExpectChoice(ClickableAutoStart* strip, int chosen)
{
    // Every unchosen button expects one shared colour. A chosen off button and a chosen seconds
    // button each have their own highlight.
    std::vector<wxColour> expected;
    for (int i = 0; i < 6; ++i) {
        expected.push_back(i != chosen ? wxColour(42, 42, 42) : i == 0 ? wxColour(242, 108, 78)
                                                                        : wxColour(8, 85, 164));
        EXPECT_EQ(strip->Button(i)->m_colour, expected[i]) << "button " << i << " with choice " << chosen;
    }
    // A corner of each button, clear of its centred text.
    const auto painted = [strip] {
        const wxImage image = screenPixels(*strip);
        std::vector<wxColour> colours;
        for (int i = 0; i < 6; ++i) {
            const wxPoint corner = strip->Button(i)->GetPosition() + wxPoint(2, 2);
            colours.emplace_back(image.GetRed(corner.x, corner.y), image.GetGreen(corner.x, corner.y),
                                 image.GetBlue(corner.x, corner.y));
        }
        return colours;
    };
    // Waits for the repaint, but its result is ignored so that the loop below reports each
    // mismatching button separately.
    processWxEventsUntil([&] { return painted() == expected; });
    const std::vector<wxColour> shown = painted();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown[i], expected[i]) << "button " << i << " with choice " << chosen << " shows "
                                         << shown[i].GetAsString(wxC2S_CSS_SYNTAX);
}

TEST_F(WidgetClicks, AutoStartChoicesByClickAndByDelay)
{
    auto* strip = new ClickableAutoStart(frame);
    sizer->Add(strip);
    ShowAll();
    // A new strip starts at 3000 ms, which is choice 3.
    EXPECT_EQ(strip->m_delay, 3000);
    ExpectChoice(strip, 3);

    ClickOn(strip->m_fourSecondsLabel);
    ASSERT_TRUE(processWxEventsUntil([&] { return strip->m_delay == 4000; }));
    ExpectChoice(strip, 4);
    ClickOn(strip->m_offLabel);
    ASSERT_TRUE(processWxEventsUntil([&] { return strip->m_delay == 0; }));
    ClickOn(strip->m_fiveSecondsLabel);
    ASSERT_TRUE(processWxEventsUntil([&] { return strip->m_delay == 5000; }));
    ExpectChoice(strip, 5);
    saveUiShot(screenPixels(*strip), "auto_start_5s");

    // Each row pairs a delay with the expected choice. Only whole seconds from 1 to 5 select a
    // button. The values 0, -1, 2500 and 7000 all fall back to off and are stored as 0, which is
    // what choice * 1000 checks.
    const std::pair<int, int> delays[] = {{1000, 1}, {2000, 2}, {3000, 3}, {4000, 4}, {5000, 5},
                                          {0, 0},    {-1, 0},   {2500, 0}, {7000, 0}};
    for (const auto& [delay, choice] : delays) {
        SCOPED_TRACE(delay);
        strip->SetDelay(delay);
        EXPECT_EQ(strip->m_delay, choice * 1000);
        ExpectChoice(strip, choice);
    }
}

} // namespace
