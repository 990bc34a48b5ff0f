/*
 * Tests PanelButton on four fronts: the hover colour it derives when given a normal colour, the
 * hit test that decides whether a pointer point lies on a button, the static list of live buttons,
 * and hover behaviour on a shown frame. For hover, a 20 ms timer polls the real mouse position and
 * passes it to UpdatePanelButtonHover. Simulated input moves the pointer, and the fixture waits
 * until a button's m_hover matches. Repaints are checked by reading the button's pixels back from
 * the screen, which happens asynchronously, so every colour check waits until it settles.
 */
#include "form_kit.h"
#include "panel_button.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

// Colours shared by several tests; blueHover is the hover colour the palette table expects for
// blue.
const wxColour white(255, 255, 255), blue(8, 85, 164), blueHover(10, 102, 197);

TEST(PanelButtonColours, HoverColoursOfThePalette)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "colours");
    auto* button = new PanelButton(frame, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxTAB_TRAVERSAL);
    // Each pair is a normal colour and the hover colour expected for it; note that grey 212 maps
    // to 254 while 213 already reaches 255, and white stays white.
    const std::pair<wxColour, wxColour> cases[] = {
        {blue, blueHover},
        {{242, 108, 78}, {255, 130, 94}},
        {{42, 42, 42}, {50, 50, 50}},
        {{33, 33, 33}, {40, 40, 40}},
        {white, white},
        {{212, 212, 212}, {254, 254, 254}},
        {{213, 213, 213}, {255, 255, 255}},
    };
    for (const auto& [normal, hover] : cases) {
        // Passing false skips the refresh, so only the stored colours are compared here.
        button->SetButtonColour(normal, false);
        EXPECT_EQ(button->m_colour, normal);
        // The message names the normal colour in CSS syntax so a failing case can be told apart.
        EXPECT_EQ(button->m_hoverColour, hover) << normal.GetAsString(wxC2S_CSS_SYNTAX);
    }
    frame->Destroy();
}

TEST(PanelButtonHit, EdgesAtTheLeftAndTopAreInside)
{
    const wxPoint origin(100, 50);
    const wxSize size(40, 20);
    // The rectangle at (100,50) of size 40x20 covers x 100..139 and y 50..69: the left and top
    // edges count as inside, x=140 and y=70 do not, nor one pixel left of or above it.
    const std::pair<wxPoint, bool> cases[] = {
        {{100, 50}, true},  {{139, 69}, true},  {{99, 60}, false},
        {{140, 60}, false}, {{120, 49}, false}, {{120, 70}, false},
    };
    for (const auto& [mouse, inside] : cases)
        EXPECT_EQ(HoverHit(origin, size, mouse), inside) << mouse.x << "," << mouse.y;
}

TEST(PanelButtonList, ButtonsAreListedInOrderUntilTheirParentGoes)
{
    // Other tests may leave buttons in the static list, so indices are offset by its size
    // beforehand.
    const size_t before = PanelButton::s_buttons.size();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list");
    auto* panel = new wxPanel(frame);
    PanelButton* made[3];
    for (auto*& button : made)
        button = new PanelButton(panel, wxID_ANY, wxDefaultPosition, wxSize(10, 10), wxTAB_TRAVERSAL);
    ASSERT_EQ(PanelButton::s_buttons.size(), before + 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(PanelButton::s_buttons[before + i], made[i]);
    // Deleting the middle button moves the third one down, so the list keeps creation order
    // without gaps.
    delete made[1];
    EXPECT_EQ(PanelButton::s_buttons[before + 1], made[2]);
    // Destroying the panel destroys its remaining two buttons, which must take themselves off the
    // list.
    panel->Destroy();
    EXPECT_EQ(PanelButton::s_buttons.size(), before);
    frame->Destroy();
}

// Buttons on a shown frame, a 20 ms hover timer as the dialog has, and a
// pointer moved by simulated input.
class PanelButtonHover : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "hover", wxPoint(40, 40), wxSize(400, 120));
        frame->SetBackgroundColour(wxColour(33, 33, 33));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        for (auto*& button : buttons) {
            button = new PanelButton(frame, wxID_ANY, wxDefaultPosition, wxSize(80, 40), wxTAB_TRAVERSAL);
            sizer->Add(button, 0, wxALL, 10);
        }
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // Each tick hands the current screen position to the hover update and counts itself, so
        // tests can wait for a number of ticks.
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            UpdatePanelButtonHover(wxGetMousePosition());
            ++ticks;
        });
        timer.Start(20);
        // Screen point (5,5) lies outside the frame placed at (40,40); with no button given, this
        // does not wait for any hover state.
        MoveTo(wxPoint(5, 5), false);
    }
    void TearDown() override
    {
        timer.Stop();
        frame->Destroy();
    }

    // Moves the pointer to the screen point and waits for `button` to take
    // the hover state.
    bool MoveTo(wxPoint screen, bool hovered, PanelButton* button = nullptr)
    {
        wxUIActionSimulator().MouseMove(screen);
        // With no button the predicate is true at once, so this only processes pending events.
        return processWxEventsUntil([&] { return !button || button->m_hover == hovered; });
    }
    // Five pixels inside the button's top-left corner, well within its 80x40 size.
    bool Hover(PanelButton* button) { return MoveTo(button->GetScreenRect().GetPosition() + wxPoint(5, 5), true, button); }
    bool Leave(PanelButton* button) { return MoveTo(wxPoint(5, 5), false, button); }

    // The colour the screen shows inside the button, once it has repainted.
    static wxColour Painted(PanelButton* button)
    {
        const wxImage image = screenPixels(*button);
        // Pixel (20,20) lies inside the 80x40 button, clear of its edges.
        return wxColour(image.GetRed(20, 20), image.GetGreen(20, 20), image.GetBlue(20, 20));
    }
    static ::testing::AssertionResult Shows(PanelButton* button, const wxColour& colour)
    {
        // Polls because the repaint arrives later; on timeout the failure reports the colour last
        // read.
        if (processWxEventsUntil([&] { return Painted(button) == colour; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows " << Painted(button).GetAsString(wxC2S_CSS_SYNTAX)
                                             << ", expected " << colour.GetAsString(wxC2S_CSS_SYNTAX);
    }

    wxFrame* frame = nullptr;
    PanelButton* buttons[3] = {};
    wxTimer timer;
    int ticks = 0;
};

TEST_F(PanelButtonHover, TheFirstHoverAdoptsTheBackgroundColour)
{
    PanelButton* button = buttons[0];
    button->SetBackgroundColour(blue);
    // On a button that has never been hovered, setting the same state stores no colour, so
    // m_colour stays invalid.
    button->SetHover(false); // a new button is not hovered: nothing happens
    EXPECT_FALSE(button->m_colour.IsOk());
    ASSERT_TRUE(Hover(button));
    EXPECT_EQ(button->m_colour, blue);
    EXPECT_TRUE(Shows(button, blueHover));
    saveUiShot(screenPixels(*frame), "panel_button_hovered");
    ASSERT_TRUE(Leave(button));
    EXPECT_TRUE(Shows(button, blue));
}

TEST_F(PanelButtonHover, OnlyAHoverChangeRepaintsANewButton)
{
    // A mark drawn straight onto the screen stays until the button repaints.
    const wxColour mark(255, 0, 0);
    // Unhovered: the state does not change, so no repaint happens and the mark must survive;
    // hovered: the change repaints with blueHover.
    const std::pair<bool, wxColour> cases[] = {{false, mark}, {true, blueHover}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& [hover, shown] = cases[i];
        SCOPED_TRACE(hover);
        PanelButton* button = buttons[i];
        button->SetBackgroundColour(blue);
        button->Refresh();
        ASSERT_TRUE(Shows(button, blue));
        {
            // A client DC draws over the button outside its paint handler; the inner scope
            // releases the DC before the screen is read.
            wxClientDC dc(button);
            dc.SetPen(wxPen(mark));
            dc.SetBrush(wxBrush(mark));
            dc.DrawRectangle(wxPoint(0, 0), button->GetClientSize());
        }
        ASSERT_TRUE(Shows(button, mark));
        if (hover) {
            ASSERT_TRUE(Hover(button));
        } else {
            button->SetHover(false);
        }
        // A few hover ticks, each of them telling an unhovered button again.
        const int seen = ticks;
        // Three ticks each report the button as unhovered, and still must not repaint it in the
        // unhovered case.
        ASSERT_TRUE(processWxEventsUntil([&] { return ticks >= seen + 3; }));
        EXPECT_TRUE(Shows(button, shown));
        EXPECT_EQ(button->m_hover, hover);
    }
}

TEST_F(PanelButtonHover, ColourChangesKeepTheState)
{
    PanelButton* button = buttons[1];
    // True refreshes at once, so the new colour shows while the hover state is kept.
    button->SetButtonColour(blue, true);
    ASSERT_TRUE(Hover(button));
    button->SetButtonColour(white, true);
    EXPECT_TRUE(button->m_hover);
    EXPECT_TRUE(Shows(button, white));

    // Without refresh nothing changes on screen until the next hover change.
    button->SetButtonColour(wxColour(42, 42, 42), false);
    // Yield runs any pending paint, so white still showing proves no refresh was queued.
    wxTheApp->Yield(true);
    EXPECT_EQ(Painted(button), white);
    ASSERT_TRUE(Leave(button));
    EXPECT_TRUE(Shows(button, wxColour(42, 42, 42)));
}

TEST_F(PanelButtonHover, AWhiteButtonCountsAsShowingItsHoverColour)
{
    PanelButton* button = buttons[2];
    // Switching from white to blue with a refresh shows blue's hover colour even though m_hover
    // stays false; a hover and leave then bring back plain blue.
    button->SetButtonColour(white, true);
    button->SetButtonColour(blue, true);
    EXPECT_FALSE(button->m_hover);
    EXPECT_TRUE(Shows(button, blueHover));
    ASSERT_TRUE(Hover(button));
    ASSERT_TRUE(Leave(button));
    EXPECT_TRUE(Shows(button, blue));
}

TEST_F(PanelButtonHover, ABackgroundSetLaterIsReplacedAtTheNextChange)
{
    PanelButton* button = buttons[0];
    button->SetButtonColour(blue, true);
    // A background set directly after SetButtonColour is overwritten by the hover colour at the
    // next hover change.
    button->SetBackgroundColour(wxColour(242, 108, 78));
    button->Refresh();
    ASSERT_TRUE(Hover(button));
    EXPECT_TRUE(Shows(button, blueHover));
}

TEST_F(PanelButtonHover, AHiddenButtonKeepsItsState)
{
    PanelButton* button = buttons[1];
    button->SetButtonColour(blue, true);
    ASSERT_TRUE(Hover(button));
    // While hidden, the ticks leave the button's hover state as it was, even with the pointer
    // away.
    button->Hide();
    ASSERT_TRUE(MoveTo(wxPoint(5, 5), false));
    // A few ticks pass with the pointer away; the hidden button stays hovered.
    wxStopWatch watch;
    // 200 ms covers about ten 20 ms ticks.
    processWxEventsUntil([&] { return watch.Time() > 200; });
    EXPECT_TRUE(button->m_hover);
    button->Show();
    // Once shown again, the next ticks see the pointer away and clear the hover.
    EXPECT_TRUE(processWxEventsUntil([&] { return !button->m_hover; }));
}

} // namespace
