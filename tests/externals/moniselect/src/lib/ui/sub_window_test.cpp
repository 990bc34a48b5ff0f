// The sub-window frame and the help panels shown in its side frame, as laid
// out on screen and as they answer presses.

#include "form_inspection.h"
#include "form_kit.h"
#include "gpu_help.h"
#include "no_device_entry.h"
#include "sub_window.h"
#include "support/wx_test_application.h"
#include "virtual_screen.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/generic/hyperlink.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <cstdlib>

// GDK's own name of the pointer shape (its headers are not on the tests'
// path).
extern "C" int gdk_cursor_get_cursor_type(GdkCursor* cursor);

namespace {

constexpr int gdkHand2 = 60;

// Only re-exports protected members of SubWindowBase so the tests can read the header, inner
// panel, main frame, side column and close icon; it adds no behaviour and is built exactly like
// SubWindow.
struct OpenSubWindow : SubWindow {
    using SubWindow::SubWindow;
    using SubWindowBase::m_closeIcon;
    using SubWindowBase::m_mainHeader;
    using SubWindowBase::m_mainFrame;
    using SubWindowBase::m_mainInner;
    using SubWindowBase::m_sideColumn;
};

// Each test gets a fresh 1500x900 black frame with a vertical box sizer; widgets are parented to
// the frame and added to the sizer, so the frame owns and later destroys them.
class SubWindowFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "sub-window", wxPoint(0, 0), wxSize(1500, 900));
        // A black background leaves the white-pixel scan below nothing white to find except drawn
        // text and icons.
        frame->SetBackgroundColour(wxColour(0, 0, 0));
        sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
    }
    void TearDown() override
    {
        // Destroying the frame deletes every widget a test built into it; the DPI override is
        // cleared so a test that reported 144 does not carry it into the next one.
        frame->Destroy();
        SetReportedScreenDpi(std::nullopt);
    }

    // The window takes all spare height (proportion 1, wxEXPAND); the frame owns it, so the caller
    // must not delete it.
    OpenSubWindow* Build()
    {
        auto* window = new OpenSubWindow(frame);
        sizer->Add(window, 1, wxEXPAND);
        return window;
    }
    // Layout runs before and after the frame reaches the screen, so the second pass works with
    // whatever size the frame has once shown; the wait pumps wx events until IsShownOnScreen turns
    // true.
    void ShowAll()
    {
        frame->Show();
        LayoutAll(frame);
        processWxEventsUntil([&] { return frame->IsShownOnScreen(); });
        LayoutAll(frame);
    }

    wxFrame* frame = nullptr;
    wxBoxSizer* sizer = nullptr;
};

// The columns of the picture's row `y` in which the pixel is white.
std::pair<int, int> WhiteSpan(const wxImage& image, int y, int from, int to)
{
    // Both stay -1 when no pixel in [from, to) is white, which callers test with left >= 0; a
    // pixel counts only with all three channels above 200, so a white run at columns 10..14 gives
    // {10, 14}.
    int left = -1, right = -1;
    for (int x = from; x < to; ++x) {
        if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) > 200) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    return {left, right};
}

TEST_F(SubWindowFrame, TheHiddenSideFrameKeepsItsCellAndThePageFillsTheMainFrame)
{
    OpenSubWindow* window = Build();
    // A fresh window starts with its side frame hidden and no help page.
    EXPECT_FALSE(window->m_sideFrame->IsShown());
    EXPECT_EQ(window->m_helpPage, nullptr);
    auto* page = new wxPanel(window->m_contentPanel);
    window->m_contentPanel->GetSizer()->Add(page, 0, wxEXPAND);
    ShowAll();
    const wxRect main = window->m_mainFrame->GetRect();
    // The side column already has a width while the side frame is hidden, so its cell is reserved.
    EXPECT_GT(window->m_sideColumn->GetSize().x, 0);

    window->m_sideFrame->Show();
    LayoutAll(window);
    // Showing the side frame must neither move nor resize the main frame, because its space was
    // taken already.
    EXPECT_EQ(window->m_mainFrame->GetRect(), main);
    EXPECT_TRUE(OthersStayWhenHidden(window, window->m_sideFrame));
    window->HideHelp();
    EXPECT_FALSE(window->m_sideFrame->IsShown());

    // The header keeps its 36 dialog units; the page takes the rest.
    EXPECT_EQ(window->m_mainHeader->GetSize().y, DialogUnits(window->m_mainInner, -1, 36).y);
    // The page is added with proportion 0 yet must end up exactly the content panel's size.
    EXPECT_EQ(page->GetSize(), window->m_contentPanel->GetSize());
    EXPECT_EQ(window->m_contentPanel->GetSize().y + window->m_mainHeader->GetSize().y,
              window->m_mainInner->GetSize().y);
    // The inner panel is 4 pixels smaller than the main frame in each dimension.
    EXPECT_EQ(window->m_mainInner->GetSize(), window->m_mainFrame->GetSize() - wxSize(4, 4));
}

TEST_F(SubWindowFrame, ALongTitleStaysCentredOverTheMainFrame)
{
    OpenSubWindow* window = Build();
    window->m_titleLabel->SetLabel("Select Device Mode for the spatial light modulator on the left");
    // With the subtitle emptied, the title is the only text left in the header.
    window->m_subtitleLabel->SetLabel("");
    ShowAll();
    // The label spans the whole header, so any centring of the visible text must come from the
    // label's own alignment, not from the sizer.
    EXPECT_EQ(window->m_titleLabel->GetSize().x, window->m_mainHeader->GetSize().x);
    const wxImage picture = screenPixels(*window);
    saveUiShot(picture, "sub_window_long_title");
    // The header's offset inside the window, because the screenshot covers the window and the
    // title's rect is taken relative to its parent.
    const wxPoint header = window->m_mainHeader->GetScreenPosition() - window->GetScreenPosition();
    const wxRect title = window->m_titleLabel->GetRect();
    // left starts at 2^20 so the first white column found replaces it; right at -1 means nothing
    // was drawn.
    int left = 1 << 20, right = -1;
    // Every row of the label is scanned and the spans are merged, giving the extent of the whole
    // drawn text.
    for (int y = header.y + title.y; y < header.y + title.GetBottom(); ++y) {
        const auto [from, to] = WhiteSpan(picture, y, header.x, header.x + window->m_mainHeader->GetSize().x);
        if (from >= 0) {
            left = std::min(left, from);
            right = std::max(right, to);
        }
    }
    ASSERT_GE(right, 0) << "no title drawn";
    const int centre = header.x + window->m_mainHeader->GetSize().x / 2;
    // E.g. a header at x 0 and 1000 wide has centre 500; white from 300 to 699 has midpoint 499,
    // off by 1, within the 3 allowed.
    EXPECT_LE(std::abs((left + right) / 2 - centre), 3) << left << ".." << right << " around " << centre;
}

TEST_F(SubWindowFrame, TheClosePictureIs18PixelsSquareAndCentredOnItsButtonAtAnyDpi)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        // The DPI is set before Build so the window is created under it.
        SetReportedScreenDpi(dpi);
        OpenSubWindow* window = Build();
        window->m_sideFrame->Show();
        ShowAll();
        EXPECT_EQ(window->m_closeIcon->GetBitmap().GetSize(), wxSize(18, 18));
        const wxSize button = window->m_buttonClose->GetSize();
        // The button follows dialog units and grows with DPI, while the picture stays 18 pixels.
        EXPECT_EQ(button, DialogUnits(window->m_buttonClose->GetParent(), 10, 10));
        const wxRect icon = window->m_closeIcon->GetRect();
        // The icon's rect is compared with half the button's size, i.e. in the button's own
        // coordinates: a 30-pixel button with the 18-pixel icon at x 6 has both centres at 15.
        EXPECT_LE(std::abs(icon.x + icon.width / 2 - button.x / 2), 1);
        EXPECT_LE(std::abs(icon.y + icon.height / 2 - button.y / 2), 1);
        // The side titles are centred between the spacer and the button.
        const wxRect header = window->m_sideTitleLabel->GetParent()->GetClientRect();
        const wxRect sideTitle = window->m_sideTitleLabel->GetRect();
        EXPECT_LE(std::abs(sideTitle.x + sideTitle.width / 2 - header.width / 2), 1);
        if (dpi == 96.0)
            saveUiShot(screenPixels(*window), "sub_window_side_frame");
        // Deleting the sizer's windows lets the next DPI build a fresh window into an empty sizer.
        sizer->Clear(true);
    }
}

TEST_F(SubWindowFrame, TheMosaicNoticeKeepsItsControlsAtTheTop)
{
    auto* notice = new VirtualScreen(frame);
    sizer->Add(notice, 0, wxEXPAND);
    ShowAll();
    notice->m_supportLink->SetURL("https://www.veltrano.example/support/contact");
    // Setting a URL must leave the link's label as it was.
    EXPECT_EQ(notice->m_supportLink->GetLabel(), "Contact Support...");
    const wxRect natural = notice->m_controlPanelButton->GetRect();
    const int naturalHeight = notice->GetSize().y;
    // Proportion 1 hands the notice the frame's spare height; the check after it makes sure it
    // really grew by over 100 pixels, so the unchanged button rect means something.
    sizer->GetItem(notice)->SetProportion(1);
    LayoutAll(frame);
    ASSERT_GT(notice->GetSize().y, naturalHeight + 100);
    EXPECT_EQ(notice->m_controlPanelButton->GetRect(), natural);
    EXPECT_TRUE(OthersStayWhenHidden(notice, notice->m_controlPanelButton));
    saveUiShot(screenPixels(*notice), "virtual_screen");
}

TEST_F(SubWindowFrame, TheInstallButtonShowsAHandAndSwallowsPresses)
{
    auto* help = new GpuHelp(frame);
    sizer->Add(help, 1, wxEXPAND);
    ShowAll();
    // A panel built this way has no owner.
    EXPECT_EQ(help->m_owner, nullptr);
    const wxCursor cursor = help->m_installDriverButton->GetCursor();
    ASSERT_TRUE(cursor.IsOk());
    EXPECT_EQ(gdk_cursor_get_cursor_type(cursor.GetCursor()), gdkHand2);

    // Both the button and its first child must handle the press themselves: ProcessEvent returns
    // true only when a handler ran without skipping.
    for (wxWindow* target : {static_cast<wxWindow*>(help->m_installDriverButton),
                             help->m_installDriverButton->GetChildren().front()}) {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(target);
        EXPECT_TRUE(target->GetEventHandler()->ProcessEvent(press)) << "handled, not skipped";
    }
    // A real click through the pointer; afterwards the default driver panel is still shown and the
    // link still has no URL.
    wxUIActionSimulator mouse;
    const wxPoint centre = help->m_installDriverButton->GetScreenRect().GetPosition() +
                           help->m_installDriverButton->GetSize() / 2;
    mouse.MouseMove(centre);
    // The click waits until the pointer has really reached the centre.
    processWxEventsUntil([&] { return wxGetMousePosition() == centre; });
    mouse.MouseClick();
    wxTheApp->Yield(true);
    EXPECT_TRUE(help->m_defaultDriverPanel->IsShown());
    EXPECT_TRUE(help->m_driverConfigLink->GetURL().empty());
}

TEST_F(SubWindowFrame, TheNoDeviceEntryLeavesItsButtonsToItsCreator)
{
    auto* entry = new NoDeviceEntry(frame);
    sizer->Add(entry, 1, wxEXPAND);
    ShowAll();
    for (wxWindow* button : {static_cast<wxWindow*>(entry->m_settingsButton), static_cast<wxWindow*>(entry->m_quitButton)}) {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(button);
        // False means no handler took the press, leaving settings and quit for whoever creates the
        // entry to bind.
        EXPECT_FALSE(button->GetEventHandler()->ProcessEvent(press));
    }
    EXPECT_TRUE(entry->m_whereIsMyDeviceLink->GetURL().empty());
    EXPECT_TRUE(entry->m_separatorLine->IsShown());
}

} // namespace
