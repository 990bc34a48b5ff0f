// Every generated form of the device selection, window by window: kind,
// parent, text, colours and font, from one table per form.

#include "adapter_button_base.h"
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
#include "no_device_entry_base.h"
#include "settings_base.h"
#include "sidebar_item_base.h"
#include "sub_window_base.h"
#include "support/wx_test_application.h"
#include "switch_bases.h"
#include "virtual_screen_base.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>

namespace {

// The palette is written as ColourText produces it, so table entries compare as plain strings.
const char *const blue = "rgb(8,85,164)", *const white = "rgb(255,255,255)", *const dark = "rgb(33,33,33)",
                  *const button = "rgb(42,42,42)", *const orange = "rgb(242,108,78)", *const grey = "rgb(149,149,149)",
                  *const line = "rgb(121,121,121)";

// Each test builds its forms into the fixture's frame, and they are destroyed with it in TearDown.
class FormStructure : public ::testing::Test {
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "forms"); }
    void TearDown() override { frame->Destroy(); }

    template <typename Form>
    Form* Build()
    {
        return new Form(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    }

    // The form's own name and colour.
    static void ExpectForm(wxWindow* form, const char* name, const char* background)
    {
        EXPECT_EQ(form->GetName(), name);
        // An empty background string means the form sets no colour of its own; otherwise the
        // colour must equal the one the CSS string parses to.
        EXPECT_EQ(form->UseBgCol(), *background != 0);
        if (*background) {
            EXPECT_EQ(form->GetBackgroundColour(), wxColour(wxString(background)));
        }
    }

    wxFrame* frame = nullptr;
};

TEST_F(FormStructure, DeviceSelectionDialog)
{
    // The dialog is top level, so parent -1 in its table refers to the dialog itself.
    auto* dialog = new DeviceSelectionFormBase(nullptr, wxID_ANY, "Device Selection", wxDefaultPosition,
                                               wxDefaultSize, wxBORDER_NONE);
    ExpectForm(dialog, "DeviceSelectionFormBase", dark);
    // This grey is used by the three column headings and by the "Detecting devices..." text.
    const char* header = "rgb(137,137,137)";
    // Reading the parents: window 0 is the blue title bar holding the title panel (1) and the two
    // small buttons (5 and 8). Window 10 contains the header strip (11), the scrolled device list
    // (15) and the bottom bar (16). Inside the bottom bar, the GPU group (18), the detection group
    // (22) with its busy indicator, and the NVIDIA and Quit buttons sit side by side.
    ExpectFormWindows(dialog, {
        {"DragWindowPanel", -1, "", blue, "", 0},
        {"wxPanel", 0, "", "", "", 0},
        {"wxStaticText", 1, "Veltrano - EDID Device Detection", "", white, 20},
        {"wxStaticText", 1, "", "", white, 9},
        {"wxPanel", 0, "", white, "", 0},
        {"PanelButton", 0, "", blue, "", 0},
        {"StaticSVG", 5, "", "", "", 0},
        {"wxPanel", 0, "", white, "", 0},
        {"PanelButton", 0, "", blue, "", 0},
        {"StaticSVG", 8, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", 10, "", dark, "", 0},
        {"StaticTextFixed", 11, "Device", "", header, 22},
        {"StaticTextFixed", 11, "Configuration", "", header, 22},
        {"StaticTextFixed", 11, "Actions", "", header, 22},
        {"wxScrolledWindow", 10, "", dark, "", 0},
        {"wxPanel", 10, "", button, "", 0},
        {"wxPanel", 16, "", button, "", 0},
        {"wxPanel", 16, "", button, "", 0},
        {"wxPanel", 18, "", "", "", 0},
        {"StaticTextFixed", 19, "Selected GPU:", "", white, 18},
        {"wxPanel", 18, "", dark, "", 0},
        {"wxPanel", 16, "", "", "", 0},
        {"BusyIndicator", 22, "", "", "", 0},
        {"StaticTextFixed", 22, "Detecting devices...", "", header, 16},
        {"PanelButton", 16, "", "rgb(104,165,0)", "", 0},
        {"StaticTextFixed", 25, "NVIDIA", "", white, 16},
        {"PanelButton", 16, "", orange, "", 0},
        {"StaticTextFixed", 27, "Quit", "", white, 16},
    });
    // Window 3, the second text of the title panel, starts with an empty label but is shown.
    EXPECT_EQ(FormWindows(dialog)[3]->GetLabel(), "");
    EXPECT_TRUE(FormWindows(dialog)[3]->IsShown());
    dialog->Destroy();
}

TEST_F(FormStructure, DeviceRow)
{
    auto* row = Build<DeviceEntryBase>();
    ExpectForm(row, "DeviceEntryBase", dark);
    // The first seven windows are fixed. Window 2 is a plain panel holding the switch, the name
    // and the serial, and window 6 is the row's DeviceConfig strip.
    std::vector<ExpectedWindow> table = {
        {"PanelButton", -1, "", button, "", 0},
        {"ScaledBitmap", 0, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"DeviceOnOffSwitch", 2, "", "", "", 0},
        {"StaticTextFixed", 2, "Name", "", white, 18},
        {"wxStaticText", 2, "Serial", "", "rgb(111,111,111)", 16},
        {"DeviceConfig", -1, "", dark, "", 0},
    };
    // Each of the six action buttons adds three entries. at is taken before the pushes, so the
    // icon and the label point at their button: the first button lands at 7 with children 8 and 9,
    // the second at 10. The fifth, the second "Use" button, has the darker rgb(37,37,37).
    const std::pair<const char*, const char*> actions[] = {
        {"Configure\nDevice", button}, {"Configure\nDevice", button}, {"Identify\nDevice", button},
        {"Use\nDevice", button},       {"Use\nDevice", "rgb(37,37,37)"}, {"Quit\nApp", button},
    };
    for (const auto& [text, background] : actions) {
        const int at = int(table.size());
        table.push_back({"PanelButton", -1, "", background, "", 0});
        table.push_back({"StaticSVG", at, "", "", "", 0});
        table.push_back({"wxStaticText", at, text, "", grey, 9});
    }
    ExpectFormWindows(row, table);
}

TEST_F(FormStructure, NoDeviceRowAndSpacer)
{
    auto* row = Build<NoDeviceEntryBase>();
    ExpectForm(row, "NoDeviceEntryBase", dark);
    const char* dim = "rgb(111,111,111)";
    // The hyperlink's foreground is given as null, so its colour is not checked, only its text and
    // font.
    ExpectFormWindows(row, {
        {"wxPanel", -1, "", "rgb(136,136,136)", "", 0},
        {"StaticTextFixed", -1, "No devices found. Please connect a Quorvel SLM device.", "", dim, 18},
        {"wxStaticText", -1, "Try using \"Shift + Ctrl + Win + B\" to restart the graphics driver.", "", dim, 9},
        {"wxGenericHyperlinkCtrl", -1, "Where is my device?", "", nullptr, 9},
        {"PanelButton", -1, "", button, "", 0},
        {"StaticSVG", 4, "", "", "", 0},
        {"wxStaticText", 4, "Additional\nSettings", "", grey, 9},
        {"PanelButton", -1, "", button, "", 0},
        {"StaticSVG", 7, "", "", "", 0},
        {"wxStaticText", 7, "Quit\nApp", "", grey, 9},
    });
    // DeviceSpacer is built directly, not through Build, yet its name is DeviceSpacerBase. Its
    // only window is a grey panel.
    auto* spacer = new DeviceSpacer(frame);
    ExpectForm(spacer, "DeviceSpacerBase", dark);
    ExpectFormWindows(spacer, {{"wxPanel", -1, "", "rgb(136,136,136)", "", 0}});
}

TEST_F(FormStructure, ConfigurationPageAndCheckRow)
{
    auto* page = Build<AdjustDeviceConfigBase>();
    ExpectForm(page, "AdjustDeviceConfigBase", dark);
    // Windows 0 to 2 make the blue side bar with its "Modes" title. Window 5 holds the status
    // text, the busy indicator and the Change Mode and Cancel buttons.
    ExpectFormWindows(page, {
        {"wxPanel", -1, "", blue, "", 0},
        {"wxPanel", 0, "", "", "", 0},
        {"wxStaticText", 1, "Modes", "", "rgb(0,0,0)", 18},
        {"wxPanel", -1, "", line, "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxStaticText", 5, "Status", "", orange, 8},
        {"BusyIndicator", 5, "", "", "", 0},
        {"PanelButton", 5, "", blue, "", 0},
        {"StaticTextFixed", 8, "Change Mode", "", white, 16},
        {"PanelButton", 5, "", orange, "", 0},
        {"StaticTextFixed", 10, "Cancel", "", white, 16},
    });
    auto* item = Build<AdjustDeviceConfigItemBase>();
    ExpectForm(item, "AdjustDeviceConfigItemBase", dark);
    ExpectFormWindows(item, {
        {"StaticSVG", -1, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxStaticText", 1, "Category", "", white, 10},
        {"wxStaticText", 1, "Name", "", white, 10},
        {"wxStaticText", 1, "Status", "", white, 10},
        {"StaticSVG", -1, "", "", "", 0},
        {"PanelButton", -1, "", button, "", 0},
        {"StaticSVG", 6, "", "", "", 0},
        {"wxPanel", -1, "", line, "", 0},
    });
    // Both icons of a check row stay blank until the row gives them a picture.
    for (int icon : {0, 5})
        EXPECT_FALSE(static_cast<StaticSVG*>(FormWindows(item)[size_t(icon)])->GetBitmap().IsOk());
}

TEST_F(FormStructure, AutoStartStripSettingsPageAndSidebarItem)
{
    auto* strip = Build<AutoStartSettingBase>();
    ExpectForm(strip, "AutoStartSettingBase", dark);
    std::vector<ExpectedWindow> table;
    // A label's parent is table.size() - 1 at the moment it is pushed, which is the button added
    // just before it: "off" is button 0 with label 1, "1sec" is 2 with 3, and the description ends
    // up at 12.
    for (const char* text : {"off", "1sec", "2sec", "3sec", "4sec", "5sec"}) {
        table.push_back({"PanelButton", -1, "", button, "", 0});
        table.push_back({"StaticTextFixed", int(table.size()) - 1, text, "", white, 16});
    }
    table.push_back({"StaticTextFixed", -1, "Automatically start after x seconds.", "", white, 16});
    ExpectFormWindows(strip, table);

    auto* page = Build<SettingsBase>();
    ExpectForm(page, "SettingsBase", dark);
    ExpectFormWindows(page, {
        {"wxPanel", -1, "", line, "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"PanelButton", 2, "", blue, "", 0},
        {"StaticTextFixed", 3, "Close", "", white, 16},
    });
    // Window 1 of the settings page has a sizer with no items.
    EXPECT_TRUE(FormWindows(page)[1]->GetSizer()->IsEmpty());

    auto* item = Build<SidebarItemBase>();
    // The sidebar item sets no background of its own.
    ExpectForm(item, "SidebarItemBase", "");
    ExpectFormWindows(item, {
        {"wxPanel", -1, "", "", "", 0},
        {"StaticTextFixed", -1, "Label", "", white, 12},
        {"wxStaticText", -1, "SubText", "", "rgb(0,0,0)", 8},
    });
    // The two texts carry the window names "Label" and "SubText".
    EXPECT_EQ(FormWindows(item)[1]->GetName(), "Label");
    EXPECT_EQ(FormWindows(item)[2]->GetName(), "SubText");
}

TEST_F(FormStructure, GpuHelp)
{
    auto* help = Build<GpuHelpBase>();
    ExpectForm(help, "GpuHelpBase", dark);
    // Four groups sit between two grey lines: a driver-configuration text with a link, a
    // default-driver text with the install button, an unsupported-card text with a link, and an
    // other-adapter text with a link.
    ExpectFormWindows(help, {
        {"wxPanel", -1, "", line, "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"StaticTextAutoWrap", 1,
         "In order to use this mode, the NVIDIA driver configurtion needs to be updated.", "", white, 10},
        {"wxGenericHyperlinkCtrl", 1, "Learn more...", "", nullptr, 9},
        {"wxPanel", -1, "", "", "", 0},
        {"StaticTextAutoWrap", 4,
         "You are using the default driver. We highly recommend using the proprietary driver.", "", white, 10},
        {"PanelButton", 4, "", button, "", 0},
        {"wxStaticText", 6, "Install proprietary driver...", "", blue, 10},
        {"wxPanel", -1, "", "", "", 0},
        {"StaticTextAutoWrap", 8,
         "Your graphics card does not support the selected mode. We recommend using a NVIDIA graphics card.", "",
         white, 10},
        {"wxGenericHyperlinkCtrl", 8, "Learn more...", "", nullptr, 9},
        {"wxPanel", -1, "", "", "", 0},
        {"StaticTextAutoWrap", 11,
         "Computations will be done with another graphics adapter than the one the SLM is connected to. Please "
         "make sure your primary screen is connected to the same adapter as the SLM.",
         "", white, 10},
        {"wxGenericHyperlinkCtrl", 11, "Learn more...", "", nullptr, 9},
        {"wxPanel", -1, "", line, "", 0},
        {"wxPanel", -1, "", "", "", 0},
    });
    const auto windows = FormWindows(help);
    // Four texts, the first link and the install button show; the other links wait.
    for (size_t shown : {2, 3, 5, 6, 9, 12})
        EXPECT_TRUE(windows[shown]->IsShown()) << shown;
    for (size_t hidden : {10, 13})
        EXPECT_FALSE(windows[hidden]->IsShown()) << hidden;
    // Each of the three links has an empty URL and the same blue for its normal, hover and visited
    // states.
    for (size_t link : {3, 10, 13}) {
        auto* hyperlink = static_cast<wxGenericHyperlinkCtrl*>(windows[link]);
        EXPECT_TRUE(hyperlink->GetURL().empty());
        for (const wxColour& colour :
             {hyperlink->GetNormalColour(), hyperlink->GetHoverColour(), hyperlink->GetVisitedColour()})
            EXPECT_EQ(colour, wxColour(8, 85, 164));
    }
    // Only the install button's text is underlined; the text above it is not.
    EXPECT_TRUE(windows[7]->GetFont().GetUnderlined());
    EXPECT_FALSE(windows[5]->GetFont().GetUnderlined());
}

TEST_F(FormStructure, SubWindowFrame)
{
    // The sub window sets no background and consists of panels apart from the title texts and one
    // bitmap button.
    auto* window = Build<SubWindowBase>();
    ExpectForm(window, "SubWindowBase", "");
    ExpectFormWindows(window, {
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", -1, "", line, "", 0},
        {"wxPanel", 4, "", dark, "", 0},
        {"wxPanel", 5, "", "", "", 0},
        {"wxStaticText", 6, "Title", "", white, 18},
        {"wxStaticText", 6, "Subtitle", "", white, 18},
        {"wxPanel", 5, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", 10, "", line, "", 0},
        {"wxPanel", 11, "", dark, "", 0},
        {"wxPanel", 12, "", "", "", 0},
        {"wxPanel", 13, "", "", "", 0},
        {"wxStaticText", 13, "Title", "", white, 18},
        {"StaticTextFixed", 13, "Subtitle", "", white, 18},
        {"PanelButton", 13, "", button, "", 0},
        {"wxStaticBitmap", 17, "", "", "", 0},
        {"wxPanel", 12, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
        {"wxPanel", -1, "", "", "", 0},
    });
    const auto windows = FormWindows(window);
    // The first and the last window measure 170x40 dialog units.
    for (size_t corner : {0, 22})
        EXPECT_EQ(windows[corner]->GetSize(), DialogUnits(window, 170, 40)) << corner;
    // Windows 9 and 19 have sizers with no items.
    for (size_t content : {9, 19})
        EXPECT_TRUE(windows[content]->GetSizer()->IsEmpty()) << content;
    // The first title text is centred horizontally.
    EXPECT_EQ(windows[7]->GetWindowStyle() & wxALIGN_CENTER_HORIZONTAL, wxALIGN_CENTER_HORIZONTAL);
}

TEST_F(FormStructure, VirtualScreen)
{
    auto* notice = Build<VirtualScreenBase>();
    ExpectForm(notice, "VirtualScreenBase", dark);
    // The button text is Arial rather than Montserrat, so its table entry gives 0 points to skip
    // the font check, and its face and size are checked below.
    ExpectFormWindows(notice, {
        {"wxPanel", -1, "", line, "", 0},
        {"StaticTextAutoWrap", -1,
         "We detected that you are using NVIDIA Mosaic. Using NVIDIA Mosaic requires additional features, not "
         "available in this SDK version. Please contact our support for additional details.",
         "", white, 10},
        {"wxGenericHyperlinkCtrl", -1, "Contact Support...", "", nullptr, 9},
        {"wxPanel", -1, "", "", "", 0},
        {"StaticTextAutoWrap", -1, "Please disable the current NVIDIA Mosaic configuration to continue.", "", white,
         10},
        {"PanelButton", -1, "", "rgb(104,165,0)", "", 0},
        {"wxStaticText", 5, "NVIDIA Control Panel", "", white, 0},
    });
    const auto windows = FormWindows(notice);
    auto* link = static_cast<wxGenericHyperlinkCtrl*>(windows[2]);
    // The mask keeps only the three style bits: the link has a context menu and centred alignment,
    // not left alignment.
    EXPECT_EQ(link->GetWindowStyle() & (wxHL_CONTEXTMENU | wxHL_ALIGN_CENTRE | wxHL_ALIGN_LEFT),
              wxHL_CONTEXTMENU | wxHL_ALIGN_CENTRE);
    EXPECT_EQ(link->GetName(), "hyperlink");
    EXPECT_TRUE(link->GetURL().empty());
    EXPECT_EQ(windows[6]->GetFont().GetFaceName(), "Arial");
    EXPECT_EQ(windows[6]->GetFont().GetPointSize(), 10);
    // The first notice text is 50 dialog units high.
    EXPECT_EQ(windows[1]->GetSize().y, DialogUnits(notice, -1, 50).y);
}

TEST_F(FormStructure, ConfigurationStripAdapterTileSwitchesAndBusyIndicator)
{
    auto* strip = Build<DeviceConfigBase>();
    ExpectForm(strip, "DeviceConfigBase", dark);
    std::vector<ExpectedWindow> table;
    // Three blocks of five sit directly under the strip: icons 0 to 4, texts 5 to 9 and badges 10
    // to 14, none inside another.
    for (int i = 0; i < 5; ++i)
        table.push_back({"StaticSVG", -1, "", "", "", 0});
    for (int i = 0; i < 5; ++i)
        table.push_back({"StaticTextAutoWrap", -1, "Text", "", grey, 9});
    for (int i = 0; i < 5; ++i)
        table.push_back({"StaticSVG", -1, "", "", "", 0});
    ExpectFormWindows(strip, table);
    // Five icons, five empty badges.
    const auto windows = FormWindows(strip);
    // Each icon comes with a picture, while each badge stays blank.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(static_cast<StaticSVG*>(windows[i])->GetBitmap().IsOk()) << i;
        EXPECT_FALSE(static_cast<StaticSVG*>(windows[i + 10])->GetBitmap().IsOk()) << i;
    }

    auto* tile = Build<AdapterButtonBase>();
    ExpectForm(tile, "AdapterButtonBase", dark);
    ExpectFormWindows(tile, {
        {"PanelButton", -1, "", "", "", 0},
        {"StaticSVG", 0, "", "", "", 0},
        {"StaticTextAutoWrap", 0, "Text", "", grey, 9},
    });

    // Both switch forms have the same on and off buttons. The only difference is the label: a
    // wxStaticText in the device switch and a StaticTextFixed in the plain one.
    for (int device = 0; device < 2; ++device) {
        wxWindow* form = device ? static_cast<wxWindow*>(Build<DeviceOnOffSwitchBase>()) : Build<OnOffSwitchBase>();
        ExpectForm(form, device ? "DeviceOnOffSwitchBase" : "OnOffSwitchBase", "");
        ExpectFormWindows(form, {
            {"PanelButton", -1, "", blue, "", 0},
            {"wxPanel", 0, "", white, "", 0},
            {"wxStaticText", 0, "on", "", white, 9},
            {"PanelButton", -1, "", orange, "", 0},
            {"wxStaticText", 3, "off", "", white, 9},
            {"wxPanel", 3, "", white, "", 0},
            {device ? "wxStaticText" : "StaticTextFixed", -1, "Label", "", white, 18},
        });
    }

    auto* busy = Build<BusyIndicatorBase>();
    ExpectForm(busy, "BusyIndicatorBase", "");
    // The busy indicator is made of six white panels directly under the form.
    ExpectFormWindows(busy, std::vector<ExpectedWindow>(6, {"wxPanel", -1, "", white, "", 0}));
}

} // namespace
