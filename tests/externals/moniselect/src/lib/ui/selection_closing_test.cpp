// The dialog closed from outside, as the tray's "Close SLM Window" and
// SIGTERM close it, while one of the dialogs it shows modally is open: the
// child's loop ends first, the dialog goes after it, and the caller gets
// the shown list without a device.

#include "selection_dialog_fixture.h"

#include "device_selection.h"
#include "device_selection_state.h"
#include "pixel_size_form.h"
#include "system_info_form.h"

#include <wx/timer.h>

#include <functional>

namespace {

// Closes the open device selection, as the tray does, once a child dialog
// that `isChild` recognises is up; a timer looks for it, as the child's
// modal loop runs timers.
class CloseWhenUp : public wxTimer {
public:
    explicit CloseWhenUp(std::function<bool(wxWindow*)> isChild)
        : isChild_(std::move(isChild))
    {
        Start(50);
    }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows) {
            if (isChild_(window) && window->IsShownOnScreen() && static_cast<wxDialog*>(window)->IsModal()) {
                Stop();
                child = window;
                CloseDeviceSelection();
                return;
            }
        }
    }
    wxWindow* child = nullptr;

private:
    std::function<bool(wxWindow*)> isChild_;
};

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
        CloseWhenUp closer(c.isChild);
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

} // namespace
