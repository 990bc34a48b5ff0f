// The small widgets on their own: the busy indicator's animation, the
// stretched bitmap, the wrapping text and the device pictures.

#include "busy_indicator.h"
#include "devices_image_list.h"
#include "scaled_bitmap.h"
#include "static_text_auto_wrap.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

// Each test gets a shown 600 x 400 frame with a dark background, so that widgets made inside it
// are drawn on screen and screenPixels can read them back; TearDown destroys the frame and, with
// it, every widget the test made as its child.
class SmallWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "widgets", wxPoint(20, 20), wxSize(600, 400));
        frame->SetBackgroundColour(wxColour(33, 33, 33));
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
};

// Hands the indicator a timer event that names its own timer, so a test steps the animation one
// tick at a time without waiting for the timer.
void Tick(BusyIndicator* indicator)
{
    wxTimerEvent tick(indicator->m_timer);
    indicator->ProcessWindowEvent(tick);
}

TEST_F(SmallWidgets, BusyIndicatorFillsAndEmptiesDotByDot)
{
    auto* indicator = new BusyIndicator(frame);
    EXPECT_TRUE(indicator->m_timer.IsRunning());
    EXPECT_EQ(indicator->m_timer.GetInterval(), 50);
    // With the timer stopped, only the test's Tick calls move the animation, which keeps the
    // recorded borders exact.
    indicator->m_timer.Stop(); // the test gives the ticks
    wxWindow* first = indicator->m_segments[0];
    // Reads the first segment's sizer border, which the animation lowers while a dot fills and
    // raises while it empties.
    auto border = [&] { return indicator->GetSizer()->GetItem(first)->GetBorder(); };
    for (wxWindow* segment : indicator->m_segments)
        EXPECT_FALSE(segment->IsShown());

    std::vector<int> filling, emptying;
    // Nine ticks fill the first dot. The border goes 10 down to 1, skipping 5, and the index has
    // then moved on to 1.
    for (int i = 0; i < 9; ++i) {
        Tick(indicator);
        filling.push_back(border());
        EXPECT_TRUE(first->IsShown());
    }
    EXPECT_EQ(filling, (std::vector<int>{10, 9, 8, 7, 6, 4, 3, 2, 1}));
    EXPECT_EQ(indicator->m_index, 1);
    // Forty-five more ticks, nine for each further dot, bring the animation to its turn. There the
    // direction is -1, the index is back at 0 and every dot is shown.
    for (int i = 0; i < 5 * 9; ++i)
        Tick(indicator);
    EXPECT_EQ(indicator->m_direction, -1);
    EXPECT_EQ(indicator->m_index, 0);
    for (wxWindow* segment : indicator->m_segments)
        EXPECT_TRUE(segment->IsShown());
    // Emptying runs the fill backwards, with borders 1 up to 10. The first dot hides on the ninth
    // tick while the second is still shown.
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(first->IsShown());
        Tick(indicator);
        emptying.push_back(border());
    }
    EXPECT_EQ(emptying, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(first->IsShown());
    EXPECT_TRUE(indicator->m_segments[1]->IsShown());
}

TEST_F(SmallWidgets, BusyIndicatorRestsWhileItOrItsParentIsHidden)
{
    auto* holder = new wxPanel(frame);
    auto* indicator = new BusyIndicator(holder);
    indicator->m_timer.Stop();
    // The indicator and then its parent are each hidden in turn. A tick must then leave the step
    // at 0 and the first dot hidden, and showing the window again lets the next tick count.
    for (wxWindow* hidden : {static_cast<wxWindow*>(indicator), static_cast<wxWindow*>(holder)}) {
        hidden->Hide();
        Tick(indicator);
        EXPECT_EQ(indicator->m_step, 0);
        EXPECT_FALSE(indicator->m_segments[0]->IsShown());
        hidden->Show();
    }
    Tick(indicator);
    EXPECT_EQ(indicator->m_step, 1);

    // Destroyed while its timer runs: no tick reaches it afterwards.
    auto* running = new BusyIndicator(frame);
    // Waits until the indicator's own running timer has moved it before destroying it. The 150 ms
    // of events that follow cover three 50 ms intervals in which a late tick could reach the
    // destroyed window.
    processWxEventsUntil([&] { return running->m_step > 0 || running->m_index > 0; });
    running->Destroy();
    wxStopWatch watch;
    processWxEventsUntil([&] { return watch.Time() > 150; });
}

TEST_F(SmallWidgets, ScaledBitmapStretchesToTheWholeWindow)
{
    wxBitmap picture(512, 512);
    {
        wxMemoryDC dc(picture);
        dc.SetBrush(*wxRED_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, 256, 512);
        dc.SetBrush(*wxBLUE_BRUSH);
        dc.DrawRectangle(256, 0, 256, 512);
    }
    auto* scaled = new ScaledBitmap(frame, wxID_ANY, picture, wxPoint(10, 10), wxSize(200, 100));
    // The 512 x 512 picture is stretched to 200 x 100: 200 / 512 = 0.390625 across and 100 / 512 =
    // 0.1953125 down.
    EXPECT_DOUBLE_EQ(scaled->UserScale().x, 0.390625);
    EXPECT_DOUBLE_EQ(scaled->UserScale().y, 0.1953125);
    auto colourAt = [&](int x, int y) {
        const wxImage image = screenPixels(*scaled);
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // The red half ends at the window's middle, x = 100, so (90, 90) must be red and (110, 10)
    // blue. The loop polls until the bitmap has been painted.
    EXPECT_TRUE(processWxEventsUntil([&] { return colourAt(90, 90) == *wxRED && colourAt(110, 10) == *wxBLUE; }));
    saveUiShot(screenPixels(*scaled), "scaled_bitmap");
}

TEST_F(SmallWidgets, WrappingTextWrapsToItsFirstWidthThenToEachNewWidth)
{
    const wxString text = "Computations will be done with another graphics adapter than the one the SLM is "
                          "connected to.";
    // At 120 pixels the sentence needs at least three line breaks, and no wrapped line may be
    // wider than that.
    auto* wrapping = new StaticTextAutoWrap(frame, wxID_ANY, "", wxPoint(0, 0), wxSize(120, 40));
    wrapping->SetLabel(text);
    EXPECT_EQ(wrapping->m_lastWidth, 120);
    EXPECT_EQ(wrapping->m_label, text);
    const wxString narrow = wrapping->GetLabel();
    EXPECT_GE(narrow.Freq('\n'), 3);
    for (const wxString& line : wxSplit(narrow, '\n'))
        EXPECT_LE(wrapping->GetTextExtent(line).x, 120) << line;

    wxSizeEvent wider(wxSize(400, 40));
    wrapping->ProcessWindowEvent(wider);
    EXPECT_LT(wrapping->GetLabel().Freq('\n'), narrow.Freq('\n'));
    // A size event rewraps the text to the new width without changing m_lastWidth.
    EXPECT_EQ(wrapping->m_lastWidth, 120);

    // A label set while a wrap is under way is kept, not wrapped again.
    wrapping->m_wrapping = true;
    const wxString shown = wrapping->GetLabel();
    wrapping->SetLabel("Short");
    EXPECT_EQ(wrapping->m_label, "Short");
    EXPECT_EQ(wrapping->GetLabel(), shown);
    wrapping->m_wrapping = false;
}

TEST_F(SmallWidgets, DevicePicturesOfOtherSizesAreFoundByNameOnly)
{
    DevicesImageList pictures;
    // Eleven pictures are held but only ten are listed. The 256 x 256 unknown picture is reachable
    // by name alone, so list index 0 is the TARVO picture, compared over 512 x 512 x 3 RGB bytes.
    EXPECT_EQ(pictures.m_bitmaps.size(), 11u);
    EXPECT_EQ(pictures.GetImageCount(), 10);
    const wxBitmap unknown = pictures.Bitmap("select_device_unknown");
    ASSERT_TRUE(unknown.IsOk());
    EXPECT_EQ(unknown.GetSize(), wxSize(256, 256));
    // The 256 x 256 picture is not in the list: the next one moved up.
    const wxImage listed = pictures.GetBitmap(0).ConvertToImage();
    const wxImage tarvo = pictures.Bitmap("select_device_tarvo").ConvertToImage();
    ASSERT_EQ(listed.GetSize(), wxSize(512, 512));
    EXPECT_EQ(0, memcmp(listed.GetData(), tarvo.GetData(), 512 * 512 * 3));
    const wxImage last = pictures.GetBitmap(9).ConvertToImage();
    EXPECT_EQ(0, memcmp(last.GetData(), pictures.Bitmap("select_device_vexa").ConvertToImage().GetData(), 512 * 512 * 3));
    EXPECT_FALSE(pictures.Bitmap("select_device_nothing").IsOk());
}

} // namespace
