// The dialog closed from outside, as the tray's "Close SLM Window" and
// SIGTERM close it: while one of the dialogs it shows modally is open, the
// child's loop ends first and the dialog goes after it; a timer tick that
// comes after the close takes no device. The caller gets the shown list
// without a device.

#include "modal_child_watch.h"
#include "selection_dialog_fixture.h"

#include "device_selection.h"
#include "device_selection_state.h"
#include "pixel_size_form.h"
#include "system_info_form.h"

#include <functional>

namespace {

TEST_F(SelectionDialog, ClosedFromOutsideWithAModalChildOpen)
{
    struct Case {
        const char* what;
        std::function<bool(wxWindow*)> isChild;
        // Opens the child as the user does.
        std::function<void(InspectedDialog*)> open;
    };
    const Case cases[] = {
        {"System Information", [](wxWindow* w) { return dynamic_cast<SystemInfoForm*>(w) != nullptr; },
         [](InspectedDialog* form) { SimulatedPress(form->m_infoButton); }},
        // Rows exist only for the maker's devices: the row is pointed at the
        // desk monitor, whose use asks for its pixel size.
        {"the pixel size question", [](wxWindow* w) { return dynamic_cast<PixelSizeForm*>(w) != nullptr; },
         [](InspectedDialog* form) {
             DeviceEntry* row = form->m_rows[0].first;
             row->m_deviceIndex = 0;
             SimulatedPress(row->m_useButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open("AutoStart=0\n", TarvoMachine(1));
        InspectedDialog* form = Dialog();
        ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
        ASSERT_EQ(DeviceDetectionGetDeviceInfo(&form->m_devices, 0)->model, uint32_t(DeviceModelNone));
        SetOpenDeviceSelectionDialog(form);
        // Closed as the tray closes it.
        WhenModalChildUp closer(c.isChild, [](wxDialog*) { CloseDeviceSelection(); });
        c.open(form);
        ASSERT_TRUE(Until([&] { return !dialog; }));
        SetOpenDeviceSelectionDialog(nullptr);
        EXPECT_NE(closer.child, nullptr);
        for (wxWindow* window : wxTopLevelWindows)
            EXPECT_FALSE(c.isChild(window)) << "the child outlived its loop";
        EXPECT_EQ(result.device, nullptr);
        EXPECT_EQ(DeviceDetectionGetDeviceCount(&result.detection), 2);
        EXPECT_NE(IniText().find("GraphicsAPI=Direct3D11"), std::string::npos) << IniText();
        CloseDialog();
    }
}

// A tick already on its way when the dialog closes is delivered after the
// close: the countdown at its end, or the refresh tick that would take the
// device whose "Use" was pressed.
TEST_F(SelectionDialog, ATickAfterTheCloseTakesNoDevice)
{
    struct Case {
        const char* what;
        const char* ini;
        // Brings the dialog to where its next tick of `timer` takes the device.
        std::function<void(InspectedDialog*)> arm;
        wxTimer InspectedDialog::*timer;
    };
    const Case cases[] = {
        {"the countdown's end", "",
         [](InspectedDialog* form) {
             ASSERT_TRUE(processWxEventsUntil([&] { return form->m_autoStartTimer.IsRunning(); }));
             form->now = form->m_autoStartBegin + (form->m_autoStartDelay + 1) * int64_t(1'000'000);
         },
         &InspectedDialog::m_autoStartTimer},
        {"a pressed Use", "AutoStart=0\n",
         [](InspectedDialog* form) {
             ASSERT_TRUE(processWxEventsUntil([&] { return form->m_rows.size() == 1; }));
             form->m_refreshTimer.Stop();
             SimulatedPress(form->m_rows[0].first->m_useButton);
             ASSERT_TRUE(processWxEventsUntil([&] { return form->m_requestedDevice == 1; }));
         },
         &InspectedDialog::m_refreshTimer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.ini, TarvoMachine(1));
        InspectedDialog* form = Dialog();
        c.arm(form);
        form->Close(true);
        EXPECT_FALSE(form->m_autoStartTimer.IsRunning());
        EXPECT_FALSE(form->m_refreshTimer.IsRunning());
        wxTimerEvent tick(form->*c.timer);
        form->ProcessWindowEvent(tick);
        EXPECT_EQ(form->m_chosenDevice, nullptr);
        ASSERT_TRUE(Until([&] { return !dialog; }));
        EXPECT_EQ(result.device, nullptr);
        EXPECT_EQ(DeviceDetectionGetDeviceCount(&result.detection), 2);
        CloseDialog();
    }
}

} // namespace
