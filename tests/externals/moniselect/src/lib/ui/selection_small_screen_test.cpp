// The device selection on a screen of 1280 x 720, the dialog's own size
// (the test runs on such an X screen): the windows that the dialog opens,
// and the help beside its configuration page, lie wholly on the screen,
// title bars and bottom edges included.

#include "modal_child_watch.h"
#include "selection_dialog_fixture.h"
#include "shown_whole.h"

#include "adjust_device_config_item.h"
#include "pixel_size_form.h"
#include "sub_window.h"
#include "system_info_form.h"

#include <wx/display.h>

#include <functional>

namespace {

// The SLM beside a desk of the screen's size, on an NVIDIA card with a long
// name and without NVIDIA's driver, which the graphics-card help advises on.
const std::string machine = R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc="Veltrano Imaginary Visual Compute Adapter 9000 Ultra Edition"
monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen desk 1280x720@60 at 0,0 primary
screen slm 1920x1080@60 at 1280,0
)";

class SmallScreen : public SelectionDialog {
protected:
    void SetUp() override
    {
        SelectionDialog::SetUp();
        screen = wxDisplay(0u).GetGeometry();
        ASSERT_EQ(screen.GetSize(), wxSize(1280, 720)) << "an X screen of 1280 x 720 (PIXOLUNE_XVFB_SCREEN)";
    }

    InspectedDialog* OpenWithRow()
    {
        Open("AutoStart=0\n", machine);
        InspectedDialog* form = Dialog();
        return Until([&] { return form->m_rows.size() == 1; }) ? form : nullptr;
    }

    wxRect screen;
};

// Opened a second time, after the page was left and laid out anew, as well.
TEST_F(SmallScreen, TheGraphicsCardHelpLiesWhollyOnTheScreen)
{
    InspectedDialog* form = OpenWithRow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(screen.Contains(form->GetScreenRect()));
    SubWindow* window = form->m_adjustDeviceConfigWindow;
    AdjustDeviceConfig* page = form->m_adjustDeviceConfig;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        DeviceEntry* row = form->m_rows[0].first;
        SimulatedPress(row->m_configureButton->IsShown() ? row->m_configureButton : row->m_configureErrorButton);
        ASSERT_TRUE(Until([&] { return form->m_subWindow == window; }));
        SimulatedPress(page->m_gpuItem->m_nameLabel);
        ASSERT_TRUE(Until([&] { return window->m_sideFrame->IsShownOnScreen(); }));
        wxTheApp->Yield(true);

        const wxRect dialog = form->GetScreenRect();
        for (wxWindow* frame : {window->m_sideFrame, window->m_mainFrame}) {
            const wxRect placed = frame->GetScreenRect();
            EXPECT_TRUE(dialog.Contains(placed)) << placed.x << "," << placed.y << " " << placed.width << "x"
                                                 << placed.height;
            EXPECT_TRUE(screen.Contains(placed));
        }
        ExpectShownWhole(window->m_sideFrame);
        saveUiShot(screenPixels(*form), "selection-small-screen-help");
        SimulatedPress(page->m_cancelButton);
        ASSERT_TRUE(Until([&] { return form->m_subWindow == nullptr; }));
    }
}

TEST_F(SmallScreen, TheWindowsTheDialogOpensLieWhollyOnTheScreen)
{
    // The pixel size question was last left where a larger screen had room.
    {
        PixelSizeForm saved(nullptr);
        saved.Move(1100, 600);
    }
    struct Case {
        const char* what;
        std::function<bool(wxWindow*)> isChild;
        // Opens the child as the user does.
        std::function<void(InspectedDialog*)> open;
        const char* shot;
    };
    const Case cases[] = {
        {"System Information", [](wxWindow* w) { return dynamic_cast<SystemInfoForm*>(w) != nullptr; },
         [](InspectedDialog* form) { SimulatedPress(form->m_infoButton); }, "selection-small-screen-system-info"},
        // Rows exist only for the maker's devices: the row is pointed at the
        // desk monitor, whose use asks for its pixel size.
        {"the pixel size question", [](wxWindow* w) { return dynamic_cast<PixelSizeForm*>(w) != nullptr; },
         [](InspectedDialog* form) {
             DeviceEntry* row = form->m_rows[0].first;
             row->m_deviceIndex = 0;
             SimulatedPress(row->m_useButton);
         },
         "selection-small-screen-pixel-size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InspectedDialog* form = OpenWithRow();
        ASSERT_NE(form, nullptr);
        wxRect shown;
        WhenModalChildUp watch(c.isChild, [&](wxDialog* child) {
            shown = child->GetScreenRect();
            // Nothing to read back of a window partly off the screen.
            if (const wxImage picture = screenPixels(*child); picture.IsOk())
                saveUiShot(picture, c.shot);
            child->EndModal(wxID_CANCEL);
        });
        c.open(form);
        // Its loop has ended once the watch has seen it.
        ASSERT_TRUE(Until([&] { return watch.child != nullptr; }));
        EXPECT_TRUE(screen.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
        CloseDialog();
    }
}

} // namespace
