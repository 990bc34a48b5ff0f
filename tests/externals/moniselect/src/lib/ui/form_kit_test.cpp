/*
 * Tests the small tools every form is built from: scaling by the reported DPI, sizes in dialog
 * units, palette colours and fonts, a form fitted to its sizer, where a dialog opens, a dialog
 * that remembers its position, and StaticTextFixed's measuring.
 */
#include "kit_forms.h"
#include "static_text_fixed.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

TEST(FormUnits, DipToPxFollowsTheReportedDpi)
{
    struct Case {
        double dpi;
        int px; // of 10 dip
    };
    // 10 dip is scaled by dpi/96: 120 dpi gives 12.5, which comes out as 13, and 144 gives 15. A
    // reported 0 is treated like 96, and -1 passes through unchanged at every DPI.
    for (const Case& c : {Case{96, 10}, Case{120, 13}, Case{144, 15}, Case{0, 10}}) {
        SCOPED_TRACE(c.dpi);
        SetReportedScreenDpi(c.dpi);
        EXPECT_EQ(DipToPx(10), c.px);
        EXPECT_EQ(DipToPx(-1), -1);
    }
    // Clears the DPI set in the loop, so it does not carry over into later tests.
    SetReportedScreenDpi(std::nullopt);
}

TEST(FormUnits, ADialogUnitSizeKeepsMinusOne)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "units");
    // A -1 width is kept as -1 rather than converted, while the height of 24 dialog units matches
    // the frame's own conversion.
    const wxSize size = DialogUnits(frame, -1, 24);
    EXPECT_EQ(size.x, -1);
    EXPECT_EQ(size.y, frame->ConvertDialogToPixels(wxSize(0, 24)).y);
    EXPECT_GT(size.y, 0);
    frame->Destroy();
}

TEST(FormUnits, PaletteTextsAndFonts)
{
    // FormColour parses the same CSS strings the structure tables use. FormFont gives Montserrat
    // at the requested point size, underlined when the second argument is true. Courier and Arial
    // have fixed faces and sizes.
    EXPECT_EQ(FormColour("rgb(8,85,164)"), wxColour(8, 85, 164));
    EXPECT_EQ(FormFont(16).GetFaceName(), "Montserrat");
    EXPECT_EQ(FormFont(16).GetPointSize(), 16);
    EXPECT_TRUE(FormFont(10, true).GetUnderlined());
    EXPECT_EQ(CourierFont().GetFaceName(), "Courier New");
    EXPECT_EQ(CourierFont().GetPointSize(), 12);
    EXPECT_EQ(ArialFont().GetFaceName(), "Arial");
    EXPECT_EQ(FormText("Cancel"), "Cancel");
}

TEST(FormFit, AFormEndsAtItsSizersSizeWhetherItNeedsMoreOrLess)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "fit");
    // A sizer minimum both far larger and far smaller than a default size: either way the form's
    // final size equals its sizer's minimum, and the form is named after its class.
    for (const wxSize child : {wxSize(900, 400), wxSize(5, 5)}) {
        auto* form = new TestControlForm(frame, child);
        EXPECT_EQ(form->GetSize(), form->GetSizer()->GetMinSize());
        EXPECT_EQ(form->GetName(), "TestControlForm");
    }
    frame->Destroy();
}

// A one-pixel tolerance on each axis absorbs the halves lost when centres are computed by integer
// division.
bool NearlyEqual(const wxPoint& a, const wxPoint& b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// Integer division rounds down, so a 101-pixel width gives an offset of 50.
wxPoint Centre(const wxRect& rect)
{
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

TEST(FormDialogs, ADialogIsCentredOnItsParentOrTheScreen)
{
    // Without a parent the dialog is centred on the client area of the first display, and its
    // minimum client size is 160x100.
    auto* alone = new TestDialogForm(nullptr, false);
    EXPECT_EQ(alone->GetName(), "TestDialogForm");
    EXPECT_EQ(alone->GetMinClientSize(), wxSize(160, 100));
    EXPECT_TRUE(NearlyEqual(Centre(alone->GetRect()), Centre(wxDisplay(0u).GetClientArea())));
    alone->Destroy();

    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(100, 80), wxSize(900, 700));
    auto* child = new TestDialogForm(parent, false);
    EXPECT_TRUE(NearlyEqual(Centre(child->GetRect()), Centre(parent->GetRect())));
    child->Destroy();
    parent->Destroy();
}

// Lists every path under HOME except the config directory and everything below it; the config
// directory itself is skipped too, because of the continue before the insert. Comparing two of
// these lists shows whether anything outside the config directory was created or removed.
std::set<fs::path> HomeEntries()
{
    std::set<fs::path> entries;
    const fs::path home = std::getenv("HOME");
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == config) {
            it.disable_recursion_pending();
            continue;
        }
        entries.insert(it->path());
    }
    return entries;
}

TEST(FormDialogs, APersistentDialogOpensWhereItWasLeft)
{
    const std::set<fs::path> before = HomeEntries();
    auto* first = new TestDialogForm(nullptr, true);
    first->Show();
    first->Move(123, 97);
    // The move may land later than the call, so the test waits until the window reports the new
    // position.
    ASSERT_TRUE(processWxEventsUntil([&] { return first->GetPosition() == wxPoint(123, 97); }));
    first->Destroy();
    // wxWidgets destroys top-level windows during idle time; yielding lets the first dialog really
    // close, and its position is saved, before the second one is built.
    wxTheApp->Yield(true);

    auto* second = new TestDialogForm(nullptr, true);
    // A new dialog of the same kind opens where the previous one was left, without being moved.
    EXPECT_EQ(second->GetPosition(), wxPoint(123, 97));
    second->Destroy();
    wxTheApp->Yield(true);
    EndBitmapGroups();

    // The saved geometry ends up in one file under XDG_CONFIG_HOME, and nothing else in the home
    // directory has changed.
    const fs::path file = fs::path(std::getenv("XDG_CONFIG_HOME")) / "Veltrano" / "Pixolune" / "window-geometry.ini";
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(HomeEntries(), before);
}

TEST(StaticTextFixed, MeasuresLikeAStaticTextAndNeverWraps)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "texts");
    // For both alignments and three font sizes, StaticTextFixed's best size equals a plain
    // wxStaticText's, first for a short label and then for a long one. The long label staying
    // under two character heights shows it is measured on a single line.
    for (long style : {0L, long(wxALIGN_CENTER)}) {
        for (int points : {8, 12, 22}) {
            SCOPED_TRACE(points);
            auto* fixed = new StaticTextFixed(frame, wxID_ANY, "OK", wxDefaultPosition, wxDefaultSize, style);
            auto* plain = new wxStaticText(frame, wxID_ANY, "OK", wxDefaultPosition, wxDefaultSize, style);
            for (wxStaticText* text : {static_cast<wxStaticText*>(fixed), plain})
                text->SetFont(FormFont(points));
            EXPECT_EQ(fixed->GetBestSize(), plain->GetBestSize());
            const wxString longer = "Automatically start after x seconds. Automatically start after x seconds.";
            fixed->SetLabel(longer);
            plain->SetLabel(longer);
            EXPECT_EQ(fixed->GetBestSize(), plain->GetBestSize());
            EXPECT_LT(fixed->GetBestSize().y, 2 * fixed->GetCharHeight());
        }
    }
    frame->Destroy();
}

} // namespace
