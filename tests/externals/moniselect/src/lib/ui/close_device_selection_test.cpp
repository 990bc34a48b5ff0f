/*
 * Checks CloseDeviceSelection against the dialog registered as the open device selection. With
 * none registered it does nothing. It ends a modal dialog so that ShowModal returns 0. It closes a
 * modeless dialog with a close event that cannot be vetoed. OpenDialog ties the registration to
 * the test's scope, so the next test again finds none registered.
 */
#include "device_selection.h"
#include "device_selection_state.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>

namespace {

// Registers a dialog as the open device selection for one test.
class OpenDialog {
public:
    explicit OpenDialog(wxDialog& dialog) { SetOpenDeviceSelectionDialog(&dialog); }
    ~OpenDialog() { SetOpenDeviceSelectionDialog(nullptr); }
};

TEST(CloseDeviceSelection, WithoutAnOpenDialogDoesNothing)
{
    ASSERT_EQ(OpenDeviceSelectionDialog(), nullptr);
    CloseDeviceSelection();
    CloseDeviceSelectionForm();
}

TEST(CloseDeviceSelection, EndsAModalDialogWithZero)
{
    wxDialog dialog(nullptr, wxID_ANY, "Device Selection");
    OpenDialog open(dialog);
    // A lost close ends the loop with 99 after 10 s instead of hanging.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(99); });
    guard.StartOnce(10000);
    // CallAfter delays the close until ShowModal's event loop is running, so a modal loop is there
    // to be ended.
    wxTheApp->CallAfter([] { CloseDeviceSelection(); });
    EXPECT_EQ(dialog.ShowModal(), 0);
    guard.Stop();
}

TEST(CloseDeviceSelection, ClosesAModelessDialogByForce)
{
    wxDialog dialog(nullptr, wxID_ANY, "Device Selection");
    bool closeSeen = false, canVeto = true;
    dialog.Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        closeSeen = true;
        canVeto = event.CanVeto();
        event.Skip();
    });
    dialog.Show();
    OpenDialog open(dialog);
    CloseDeviceSelection();
    EXPECT_TRUE(closeSeen);
    EXPECT_FALSE(canVeto);
    EXPECT_FALSE(dialog.IsShown());
}

} // namespace
