// The device selection's system information window as a user meets it: the
// report with a monitor's Latin-1 name, "Copy to Clipboard" by the button and
// by its label, OK, a drag by the title text, and where it opens.

#include "form_inspection.h"
#include "form_kit.h"
#include "selection_ui_setup.h"
#include "system_info_form.h"
#include "text_encoding.h"

#include "src/ui/system_info/system_info_machine.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

// Only re-exports protected members so the tests can reach the copy and OK buttons, the report
// text and the title bar.
struct InspectedForm : SystemInfoForm {
    using SystemInfoForm::SystemInfoForm;
    using SystemInfoForm::m_buttonCopy;
    using SystemInfoForm::m_buttonOk;
    using SystemInfoForm::m_reportText;
    using SystemInfoForm::m_titleBar;
};

// The form's windows as the generated base creates them.
enum FormWindow { titleBar, titleLabel, reportText = 4, buttonBar, buttonCopy, buttonCopyLabel, buttonOk, buttonOkLabel };

// Moves the real pointer and waits until wx reports it there, because clicks and drags after it
// act wherever the pointer is.
void MoveTo(const wxPoint& to)
{
    wxUIActionSimulator().MouseMove(to);
    processWxEventsUntil([&] { return wxGetMousePosition() == to; });
}

wxPoint CentreOf(wxWindow* window)
{
    return window->GetScreenPosition() + window->GetSize() / 2;
}

// Waits until the left button reads as up, so the next step never begins in the middle of a click.
void Click(const wxPoint& at)
{
    MoveTo(at);
    wxUIActionSimulator().MouseClick();
    processWxEventsUntil([] { return !wxGetMouseState().LeftIsDown(); });
}

// Gives an empty string when the clipboard cannot be opened or holds no text.
wxString ClipboardText()
{
    wxTextDataObject text;
    if (wxTheClipboard->Open()) {
        wxTheClipboard->GetData(text);
        wxTheClipboard->Close();
    }
    return text.GetText();
}

void SetClipboardText(const wxString& text)
{
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

// Finds the form by the name its generated base gives it, and only once it is shown on screen.
wxDialog* OpenSystemInfoForm()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetName() == "SystemInfoFormBase" && window->IsShownOnScreen())
            return static_cast<wxDialog*>(window);
    return nullptr;
}

// The fixture is also a SystemInfoMachine, which provides the detection handle, scratch directory,
// device lookup and report used below.
class SystemInfoWindow : public ::testing::Test, public SystemInfoMachine {
protected:
    void SetUp() override
    {
        PrepareSelectionUi();
        // The desk monitor's EDID name is Latin-1: "Écran Büro".
        const std::filesystem::path displays = scratch / "latin1.displays";
        // One adapter and two monitors, one named with non-ASCII bytes, written to a file that the
        // simulated detection then reads.
        std::ofstream(displays) << "adapter gpu0 pci=10DE:2504 luid=0xC6A1 desc=\"NVIDIA GeForce RTX 3060\"\n"
                                   "monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 "
                                   "name=\"\xC3\x89" "cran B\xC3\xBCro\" serial=7\n"
                                   "monitor slm adapter=gpu0 connector=HDMI id=QVR product=0x8132 "
                                   "name=\"QV TARVO-2.1\" serial=123\n"
                                   "screen desk 1920x1080@60 at 0,0 primary\n"
                                   "screen slm 1920x1080@60 at 1920,0\n";
        detectSimulatedDisplays(displays);
    }
    // As the UI's application does when it ends: the geometry file is
    // written and closed while wx still runs.
    void TearDown() override { EndBitmapGroups(); }

    std::vector<const DeviceInfo*> allDevices()
    {
        std::vector<const DeviceInfo*> devices;
        // One pointer per detected device, in detection index order.
        for (int index = 0; index < DeviceDetectionGetDeviceCount(&detection); ++index)
            devices.push_back(deviceInfo(index));
        return devices;
    }
};

TEST_F(SystemInfoWindow, TheGeneratedForm)
{
    InspectedForm form(nullptr, detection, allDevices());
    EXPECT_EQ(form.GetName(), "SystemInfoFormBase");
    EXPECT_EQ(form.GetTitle(), "System Information");
    EXPECT_TRUE(form.HasFlag(wxBORDER_NONE));
    const char *const white = "rgb(255,255,255)", *const blue = "rgb(8,85,164)";
    // One row per window in creation order, the same order the FormWindow values index into.
    ExpectFormWindows(&form, {
                                 {"DragWindowPanel", -1, "", blue, "", 0},
                                 {"wxStaticText", 0, "System Information", "", white, 20},
                                 {"wxPanel", -1, "", "", "", 0},
                                 {"wxScrolledWindow", 2, "", "rgb(33,33,33)", "", 0},
                                 {"wxTextCtrl", 3, "", white, "", 0},
                                 {"wxPanel", 2, "", "rgb(42,42,42)", "", 0},
                                 {"PanelButton", 5, "", blue, "", 0},
                                 {"StaticTextFixed", 6, "Copy to Clipboard", "", white, 12},
                                 {"PanelButton", 5, "", blue, "", 0},
                                 {"StaticTextFixed", 8, "OK", "", white, 12},
                             });
    wxTextCtrl* text = form.m_reportText;
    EXPECT_EQ(text->GetName(), "text");
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_FALSE(text->IsEditable());
    EXPECT_EQ(text->GetFont().GetFaceName(), "Courier New");
    EXPECT_TRUE(text->GetFont().IsFixedWidth());
    EXPECT_EQ(text->GetFont().GetPointSize(), 12);
    EXPECT_EQ(form.GetMinClientSize(), wxSize(800, 800));
    // The window's size is its minimum size converted from DIPs to pixels.
    EXPECT_EQ(form.GetSize(), wxSize(DipToPx(form.GetMinSize().x), DipToPx(form.GetMinSize().y)));
    // "Copy to Clipboard" above "OK", each as wide as the bar less 6 pixels at either side.
    LayoutAll(&form);
    EXPECT_LT(form.m_buttonCopy->GetPosition().y, form.m_buttonOk->GetPosition().y);
    for (PanelButton* button : {form.m_buttonCopy, form.m_buttonOk}) {
        // Each button sits 6 DIPs in from the left and leaves the same margin on the right.
        EXPECT_EQ(button->GetPosition().x, DipToPx(6));
        EXPECT_EQ(button->GetSize().x, button->GetParent()->GetClientSize().x - 2 * DipToPx(6));
    }
}

TEST_F(SystemInfoWindow, ReportCopyDragAndOk)
{
    // A geometry saved far from where the form belongs.
    {
        SystemInfoForm saved(nullptr, detection, {});
        saved.Move(10, 20);
    }
    // A new form reopens at the position the destroyed one saved.
    EXPECT_EQ(SystemInfoForm(nullptr, detection, {}).GetPosition(), wxPoint(10, 20));

    // The report goes through the same UTF-8 to wide conversion as the form, and the non-ASCII
    // monitor name must survive it.
    const wxString expected(utf8_to_wide_latin1_fallback(report(allDevices(), nullptr)));
    ASSERT_TRUE(expected.Contains(L"\u00C9cran B\u00FCro"));
    wxFrame opener(nullptr, wxID_ANY, "Device Selection", wxPoint(300, 100), wxSize(1400, 1000));
    opener.Show();
    processWxEventsUntil([&] { return opener.IsShownOnScreen(); });

    wxString shown, copiedByLabel, copiedByButton;
    // The defaults fail the checks below if the form never opens: selectionLeft starts true and
    // must end false.
    bool focused = false, selectionLeft = true, centred = false, moved = false;
    // RunSystemInfoForm shows the form modally and blocks, so the steps run from a CallAfter
    // inside its event loop, saving results to locals that are checked once it returns.
    wxTheApp->CallAfter([&] {
        wxDialog* form = nullptr;
        if (processWxEventsUntil([&] { return (form = OpenSystemInfoForm()) != nullptr; })) {
            const std::vector<wxWindow*> windows = FormWindows(form);
            auto* text = static_cast<wxTextCtrl*>(windows[reportText]);
            focused = processWxEventsUntil([&] { return wxWindow::FindFocus() == text; });
            shown = text->GetValue();
            const wxPoint offset = CentreOf(form) - CentreOf(&opener);
            // Despite the saved position far away, the form must open centred on its opener,
            // within one pixel.
            centred = std::abs(offset.x) <= 1 && std::abs(offset.y) <= 1;

            // "stale" marks the clipboard so the wait can tell when the copy has written to it.
            SetClipboardText("stale");
            Click(CentreOf(windows[buttonCopyLabel]));
            processWxEventsUntil([&] { return ClipboardText() != "stale"; });
            copiedByLabel = ClipboardText();
            long from = 0, to = 0;
            text->GetSelection(&from, &to);
            // After copying, the report must not be left with a selection (from equals to).
            selectionLeft = from != to;
            SetClipboardText("stale");
            // The blue edge of the button, beside its label.
            Click(windows[buttonCopy]->GetScreenPosition() + wxPoint(3, 3));
            processWxEventsUntil([&] { return ClipboardText() != "stale"; });
            copiedByButton = ClipboardText();

            // Dragged by its title text.
            auto* bar = static_cast<DragWindowPanel*>(windows[titleBar]);
            const wxPoint before = form->GetScreenPosition();
            const wxPoint grip = CentreOf(windows[titleLabel]);
            MoveTo(grip);
            wxUIActionSimulator mouse;
            mouse.MouseDown();
            // The drag starts only once the title bar's m_dragging flag is set.
            processWxEventsUntil([&] { return bar->m_dragging; });
            // Four steps of (-10, 15) add up to (-40, 60), the move expected of the form.
            for (int step = 1; step <= 4; ++step)
                MoveTo(grip + wxPoint(-10 * step, 15 * step));
            mouse.MouseUp();
            processWxEventsUntil([&] { return !bar->m_dragging; });
            processWxEventsUntil([&] { return form->GetScreenPosition() == before + wxPoint(-40, 60); });
            moved = bar->m_moved && form->GetScreenPosition() == before + wxPoint(-40, 60);

            EXPECT_TRUE(saveSettledUiShot(*form, "system-information"));
            Click(CentreOf(windows[buttonOkLabel]));
            // If OK did not end the modal loop, EndModal(-2) ends it so the test cannot hang, and
            // the result check then fails.
            processWxEventsUntil([&] { return !form->IsModal(); });
            if (form->IsModal())
                form->EndModal(-2);
        }
    });
    const int result = RunSystemInfoForm(&opener, detection);

    EXPECT_EQ(result, 5100);
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(centred);
    EXPECT_EQ(copiedByLabel, expected);
    EXPECT_EQ(copiedByButton, expected);
    EXPECT_FALSE(selectionLeft);
    EXPECT_TRUE(moved);
}

TEST_F(SystemInfoWindow, WithoutDevicesTheReportStillOpens)
{
    // A zero-initialised handle stands for a detection with no devices.
    DeviceDetectionHandle empty{};
    InspectedForm form(nullptr, empty, {});
    const wxString shown = form.m_reportText->GetValue();
    EXPECT_TRUE(shown.Contains("Pixolune")) << shown;
    // The fixed text is still shown, but there is no "DEVICE " section.
    EXPECT_FALSE(shown.Contains("DEVICE ")) << shown;
}

} // namespace
