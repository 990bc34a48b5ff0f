// What hiding a window of a generated form does to the rest, and which sizes
// follow the screen's DPI.

#include "adjust_device_config_base.h"
#include "adjust_device_config_item_base.h"
#include "auto_start_setting_base.h"
#include "busy_indicator_base.h"
#include "device_config_base.h"
#include "device_entry_base.h"
#include "device_selection_form_base.h"
#include "device_spacer_base.h"
#include "form_inspection.h"
#include "form_kit.h"
#include "gpu_help_base.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <functional>

namespace {

// The frame is 1600x1000 and shown, so the forms built into it get real sizes. TearDown also
// clears any DPI a test has set.
class FormLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(0, 0), wxSize(1600, 1000));
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        SetReportedScreenDpi(std::nullopt);
    }

    // Uses the constructor shape shared by the generated forms; each form becomes a child of the
    // frame and is destroyed with it.
    template <typename Form>
    Form* Build()
    {
        return new Form(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    }

    // The dialog is top level with no parent, so each test must destroy it itself. It is shown so
    // that its layout runs on a real window.
    static DeviceSelectionFormBase* BuildDialog()
    {
        auto* dialog = new DeviceSelectionFormBase(nullptr, wxID_ANY, "Device Selection", wxDefaultPosition,
                                                   wxDefaultSize, wxBORDER_NONE);
        dialog->Show();
        return dialog;
    }

    wxFrame* frame = nullptr;
};

// index is a position in FormWindows of the form, so it depends on creation order. keepsItsSpace
// means every other shown window keeps its place and size when this one is hidden.
struct HideCase {
    const char* what;
    size_t index; // in the form's windows
    bool keepsItsSpace;
};

// The list is taken once up front. OthersStayWhenHidden shows each window again afterwards, so the
// cases do not affect one another. at() throws on a bad index instead of reading past the end.
void ExpectHiding(wxWindow* form, std::initializer_list<HideCase> cases)
{
    const auto windows = FormWindows(form);
    for (const HideCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OthersStayWhenHidden(form, windows.at(c.index)), c.keepsItsSpace);
    }
}

// Hiding the device list, either group or the adapter panel leaves everything else where it was,
// while hiding the header strip or the bottom bar lets the rest move. The dialog's client area is
// at least 1280x720.
TEST_F(FormLayout, DialogKeepsTheSpaceOfTheListTheGroupsAndTheAdapterPanel)
{
    DeviceSelectionFormBase* dialog = BuildDialog();
    ExpectHiding(dialog, {
                             {"device list", 15, true},
                             {"GPU group", 18, true},
                             {"adapter panel", 21, true},
                             {"detection group", 22, true},
                             {"header strip", 11, false},
                             {"bottom bar", 16, false},
                         });
    EXPECT_GE(dialog->GetClientSize().x, 1280);
    EXPECT_GE(dialog->GetClientSize().y, 720);
    dialog->Destroy();
}

TEST_F(FormLayout, RowsKeepTheSwitchAndTheFifthColumnButNotAnActionButton)
{
    auto* row = Build<DeviceEntryBase>();
    ExpectHiding(row, {{"switch", 3, true}, {"configure button", 7, false}, {"quit button", 22, false}});

    // The strip has five icons, five texts and five badges, so 4, 9 and 14 are the fifth of each.
    // All three are hidden together, and every window, the hidden ones included, must keep its
    // rectangle.
    auto* strip = Build<DeviceConfigBase>();
    const auto cells = FormWindows(strip);
    std::vector<wxWindow*> others(cells.begin(), cells.end());
    LayoutAll(strip);
    const auto before = FormRects(strip, others);
    for (size_t extra : {4, 9, 14})
        cells[extra]->Hide();
    LayoutAll(strip);
    EXPECT_EQ(FormRects(strip, others), before);

    // Hiding the first or the last of the six dots leaves the other dots in place.
    auto* dots = Build<BusyIndicatorBase>();
    ExpectHiding(dots, {{"first dot", 0, true}, {"last dot", 5, true}});
}

TEST_F(FormLayout, ConfigurationPageKeepsAllButCancel)
{
    auto* page = Build<AdjustDeviceConfigBase>();
    ExpectHiding(page, {
                           {"side bar", 0, true},
                           {"status text", 6, true},
                           {"busy indicator", 7, true},
                           {"change button", 8, true},
                           {"cancel button", 10, false},
                       });
    auto* item = Build<AdjustDeviceConfigItemBase>();
    ExpectHiding(item, {{"info button", 6, true}});
    auto* help = Build<GpuHelpBase>();
    // The install button keeps its space, but the first link does not.
    ExpectHiding(help, {{"install button", 6, true}, {"first link", 3, false}});
}

// The same sizes are read at 96 and at 144 DPI. Sizer borders scale by 1.5: 20 becomes 30, 6
// becomes 9, and 5 becomes 8 (7.5 rounded up). The spacer line height, the flex grid gap and both
// busy indicators' minimum sizes stay the same number of pixels.
TEST_F(FormLayout, At144DpiBordersGrowAndPlainPixelSizesStay)
{
    struct Sizes {
        int spacerBorder, spacerLine, autoStartBorder, autoStartGap, dialogBorder;
        wxSize dialogBusy, pageBusy;
    };
    // The DPI is set before each call, and each call builds new forms, so every measurement
    // reflects the DPI in force when those forms were built.
    auto measure = [&] {
        Sizes sizes;
        auto* spacer = new DeviceSpacer(frame);
        wxWindow* line = FormWindows(spacer)[0];
        sizes.spacerBorder = line->GetContainingSizer()->GetItem(line)->GetBorder();
        sizes.spacerLine = line->GetMinSize().y;
        auto* strip = Build<AutoStartSettingBase>();
        wxWindow* description = FormWindows(strip).back();
        sizes.autoStartBorder = description->GetContainingSizer()->GetItem(description)->GetBorder();
        sizes.autoStartGap = static_cast<wxFlexGridSizer*>(strip->GetSizer())->GetHGap();
        DeviceSelectionFormBase* dialog = BuildDialog();
        // In the dialog's window list, 23 is the BusyIndicator and 24 is the "Detecting
        // devices..." text.
        wxWindow* detecting = FormWindows(dialog)[24];
        sizes.dialogBorder = detecting->GetContainingSizer()->GetItem(detecting)->GetBorder();
        sizes.dialogBusy = FormWindows(dialog)[23]->GetMinSize();
        // The dialog's minimum client size is 1280x720 at either DPI.
        EXPECT_EQ(dialog->GetMinClientSize(), wxSize(1280, 720));
        dialog->Destroy();
        // Window 7 of the configuration page is its BusyIndicator.
        sizes.pageBusy = FormWindows(Build<AdjustDeviceConfigBase>())[7]->GetMinSize();
        return sizes;
    };
    SetReportedScreenDpi(96);
    const Sizes at96 = measure();
    SetReportedScreenDpi(144);
    const Sizes at144 = measure();
    EXPECT_EQ(at96.spacerBorder, 20);
    EXPECT_EQ(at144.spacerBorder, 30);
    EXPECT_EQ(at96.autoStartBorder, 6);
    EXPECT_EQ(at144.autoStartBorder, 9);
    EXPECT_EQ(at96.dialogBorder, 5);
    EXPECT_EQ(at144.dialogBorder, 8);
    for (const Sizes& sizes : {at96, at144}) {
        EXPECT_EQ(sizes.spacerLine, 4);
        EXPECT_EQ(sizes.autoStartGap, 2);
        EXPECT_EQ(sizes.dialogBusy, wxSize(60, 40));
        EXPECT_EQ(sizes.pageBusy, wxSize(70, 40));
    }
}

} // namespace
