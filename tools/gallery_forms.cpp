/*
 * Maps gallery form names to builders that each create one form inside a given frame, so the
 * gallery can picture it alone. Most entries construct a base form through Panel with the same
 * five arguments, and a few are samples set up by hand with labels, sizes or states. The dialog
 * entry is built without a parent, and IsGalleryDialog reports that name so the caller shows it by
 * itself. Once the form is shown, HoldBusyIndicatorsStill freezes every busy indicator at a fixed
 * point of its animation, so pictures repeat.
 */
#include "gallery_forms.h"

#include "moniselect/src/lib/ui/adapter_button_base.h"
#include "moniselect/src/lib/ui/adjust_device_config_base.h"
#include "moniselect/src/lib/ui/adjust_device_config_item_base.h"
#include "moniselect/src/lib/ui/auto_start_setting.h"
#include "moniselect/src/lib/ui/busy_indicator.h"
#include "moniselect/src/lib/ui/device_entry_base.h"
#include "moniselect/src/lib/ui/device_selection_form_base.h"
#include "moniselect/src/lib/ui/device_spacer_base.h"
#include "moniselect/src/lib/ui/form_kit.h"
#include "moniselect/src/lib/ui/gpu_help_base.h"
#include "moniselect/src/lib/ui/no_device_entry_base.h"
#include "moniselect/src/lib/ui/on_off_switch.h"
#include "moniselect/src/lib/ui/panel_button.h"
#include "moniselect/src/lib/ui/settings_base.h"
#include "moniselect/src/lib/ui/static_text_fixed.h"
#include "moniselect/src/lib/ui/sub_window.h"
#include "moniselect/src/lib/ui/virtual_screen_base.h"
#include "moniselect/src/lib/ui/window_tree.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <functional>
#include <map>

namespace {

// The form kit at a glance: a button in each colour of the palette, and one
// more hovered, and a text in each font size.
wxWindow* FormKitSample(wxFrame* frame)
{
    auto* form = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    UseBitmapGroup(BitmapGroup::controls);
    form->SetBackgroundColour(FormColour("rgb(33,33,33)"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    form->SetSizer(sizer);
    // The fourteen colours below fill this 2 by 7 grid exactly.
    auto* buttons = FormFlexGrid(2, 7, 0, 0);
    AddTo(sizer, buttons, 0, wxALL, 8);
    // The accent blue first, for the hovered button, then the palette.
    const char* colours[] = {"rgb(8,85,164)",    "rgb(33,33,33)",    "rgb(42,42,42)",    "rgb(37,37,37)",
                             "rgb(255,255,255)", "rgb(149,149,149)", "rgb(137,137,137)", "rgb(111,111,111)",
                             "rgb(0,0,0)",       "rgb(121,121,121)", "rgb(136,136,136)", "rgb(8,85,164)",
                             "rgb(104,165,0)",   "rgb(242,108,78)"};
    // Only the accent-blue button, the first, is labelled "hovered" and set hovered; each other
    // button is labelled with its own colour string.
    bool first = true;
    for (const char* colour : colours) {
        auto* button = new PanelButton(form, wxID_ANY, wxDefaultPosition, DialogUnits(form, 64, 24), wxTAB_TRAVERSAL);
        button->SetBackgroundColour(FormColour(colour));
        auto* inner = new wxBoxSizer(wxVERTICAL);
        button->SetSizer(inner);
        // Dark text goes on light backgrounds: rgb(149,149,149) has luminance about 0.58 and gets
        // black, while rgb(111,111,111) has about 0.44 and gets white.
        const bool light = FormColour(colour).GetLuminance() > 0.5;
        auto* label = FormLabel(button, first ? "hovered" : colour,
                                FormColour(light ? "rgb(0,0,0)" : "rgb(255,255,255)"), 8, wxSize(-1, -1),
                                wxALIGN_CENTER);
        AddTo(inner, label, 1, wxALIGN_CENTER | wxALL, 4);
        AddTo(buttons, button, 0, wxALL, 4);
        if (first)
            button->SetHover(true);
        first = false;
    }
    // Each line is drawn at the point size it names.
    for (int points : {8, 9, 10, 12, 16, 18, 20, 22}) {
        const wxString text = wxString::Format("Montserrat %d pt: Device Selection", points);
        AddTo(sizer, FormLabel(form, text.utf8_str(), FormColour("rgb(255,255,255)"), points), 0, wxLEFT | wxRIGHT,
              12);
    }
    FinishPanel(form, "FormKitSample", wxSize(-1, -1));
    return form;
}

// Builds any base form whose constructor takes parent, id, position, size and style, using default
// geometry and tab traversal.
template <typename Form>
wxWindow* Panel(wxFrame* frame)
{
    return new Form(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

// A busy indicator caught mid-animation (HoldBusyIndicatorsStill).
wxWindow* BusySample(wxFrame* frame)
{
    auto* indicator = new BusyIndicator(frame);
    indicator->SetMinSize(wxSize(60, 40));
    return indicator;
}

// A sub-window with its side frame shown, at the width of the dialog.
wxWindow* SubWindowSample(wxFrame* frame)
{
    auto* window = new SubWindow(frame);
    window->m_titleLabel->SetLabel("Select Device Mode");
    window->m_subtitleLabel->SetLabel("QUORVEL TARVO-2.1 SLM");
    window->m_sideTitleLabel->SetLabel("Graphics Card");
    window->m_sideSubtitleLabel->SetLabel("NVIDIA GeForce RTX 3060");
    // The side frame is shown explicitly so the picture includes it.
    window->m_sideFrame->Show();
    window->SetMinSize(wxSize(1280, 600));
    return window;
}

} // namespace

// This must stay in step with the forms map, where only dialog-base is created without a parent.
bool IsGalleryDialog(const wxString& name)
{
    return name == "dialog-base";
}

wxWindow* BuildGalleryForm(wxFrame* frame, const wxString& name)
{
    // The map is built on the first call, and each lookup then creates a fresh window.
    static const std::map<wxString, std::function<wxWindow*(wxFrame*)>> forms = {
        {"form-kit", FormKitSample},
        {"dialog-base",
         [](wxFrame*) -> wxWindow* {
             // The null parent makes this a top-level window instead of a child of the frame.
             return new DeviceSelectionFormBase(nullptr, wxID_ANY, "Device Selection", wxDefaultPosition,
                                                wxDefaultSize, wxBORDER_NONE);
         }},
        {"device-row-base", Panel<DeviceEntryBase>},
        {"no-device-row", Panel<NoDeviceEntryBase>},
        {"spacer", [](wxFrame* frame) -> wxWindow* { return new DeviceSpacer(frame); }},
        {"config-page-base", Panel<AdjustDeviceConfigBase>},
        {"config-item-base", Panel<AdjustDeviceConfigItemBase>},
        {"auto-start", Panel<AutoStartSetting>},
        {"settings-base", Panel<SettingsBase>},
        {"gpu-help-base", Panel<GpuHelpBase>},
        {"adapter-button-base", Panel<AdapterButtonBase>},
        {"switch", [](wxFrame* frame) -> wxWindow* { return new OnOffSwitch(frame, "Override Default Rendering GPU"); }},
        {"device-switch", Panel<DeviceOnOffSwitchBase>},
        {"busy-indicator", BusySample},
        {"sub-window", SubWindowSample},
        {"virtual-screen-base", Panel<VirtualScreenBase>},
    };
    const auto found = forms.find(name);
    // An unknown name returns null without building anything.
    return found == forms.end() ? nullptr : found->second(frame);
}

void HoldBusyIndicatorsStill(wxWindow* window)
{
    // Every window in the tree is visited, but only BusyIndicator windows are changed.
    ForEachInTree(window, [](wxWindow* each) {
        auto* indicator = dynamic_cast<BusyIndicator*>(each);
        if (!indicator)
            return;
        // The timer is stopped first so no real tick moves the animation past the 30 synthesized
        // ones, each of which carries the indicator's own timer like a real tick.
        indicator->m_timer.Stop();
        for (int tick = 0; tick < 30; ++tick) {
            wxTimerEvent event(indicator->m_timer);
            indicator->ProcessWindowEvent(event);
        }
    });
}
