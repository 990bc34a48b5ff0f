// The bitmap groups in a fresh process: nothing is loaded before the first
// form of a group.

#include "kit_forms.h"
#include "support/wx_test_application.h"
#include "xml_resource_ex.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wxSVG/SVGDocument.h>

#include <memory>

namespace {

// Loads the named bitmap and reports whether that load left an SVG document behind; the unique_ptr
// takes the document, so it is freed as soon as the check is done.
bool IsSvgResource(const char* name)
{
    g_xmlResourceEx().LoadBitmap(name);
    return std::unique_ptr<wxSVGDocument>(g_xmlResourceEx().TakeLastSvgDocument()) != nullptr;
}

TEST(BitmapGroups, EachGroupLoadsItsOwnSetOnceUntilTheTeardown)
{
    EXPECT_FALSE(BitmapGroupLoaded(BitmapGroup::controls));
    EXPECT_FALSE(BitmapGroupLoaded(BitmapGroup::dialog));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "groups");
    // A control form loads the controls group once and leaves the dialog group alone; status_gpu
    // then comes as an SVG, while status_good is not yet one.
    new TestControlForm(frame);
    EXPECT_EQ(BitmapGroupLoads(BitmapGroup::controls), 1);
    EXPECT_EQ(BitmapGroupLoads(BitmapGroup::dialog), 0);
    EXPECT_TRUE(IsSvgResource("status_gpu"));
    EXPECT_FALSE(IsSvgResource("status_good"));

    // Two dialog forms and a second control form load the dialog group once and leave the controls
    // count at 1, so a group that is already loaded is not loaded again.
    delete new TestDialogForm(nullptr, false);
    delete new TestDialogForm(nullptr, false);
    new TestControlForm(frame);
    EXPECT_EQ(BitmapGroupLoads(BitmapGroup::dialog), 1);
    EXPECT_EQ(BitmapGroupLoads(BitmapGroup::controls), 1);
    EXPECT_TRUE(IsSvgResource("status_good"));

    // After EndBitmapGroups neither group counts as loaded, and building one form of each kind
    // loads both groups again, raising each count to 2.
    EndBitmapGroups();
    EXPECT_FALSE(BitmapGroupLoaded(BitmapGroup::controls));
    EXPECT_FALSE(BitmapGroupLoaded(BitmapGroup::dialog));
    new TestControlForm(frame);
    delete new TestDialogForm(nullptr, false);
    EXPECT_EQ(BitmapGroupLoads(BitmapGroup::controls), 2);
    EXPECT_EQ(BitmapGroupLoads(BitmapGroup::dialog), 2);
    frame->Destroy();
}

} // namespace
