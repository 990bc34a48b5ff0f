/*
 * Builds the device row's widgets: a one-row, four-column grid holding the picture button, an info
 * panel (switch, name and serial stacked), the configuration strip and a horizontal sizer of
 * action buttons. Only column 1, the info panel, takes spare width, so a wider row widens the name
 * and serial and leaves the others at their size. The six action buttons come from one table
 * walked in order, each entry filling its button, icon and label members through pointers to them.
 * The constructor sets each widget pointer the header declares, and the derived row relies on
 * them.
 */
#include "device_entry_base.h"

#include "form_kit.h"
#include "row_action_button.h"

DeviceEntryBase::DeviceEntryBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    // Columns in order: picture, info, configuration strip, actions; row 0 takes any spare height.
    auto* e1 = FormFlexGrid(1, 4, 0, 0);
    e1->AddGrowableCol(1);
    e1->AddGrowableRow(0);
    SetSizer(e1);
    // The picture sits in a 60x60 button; the one-cell grid sizer lets the scaled bitmap fill that
    // button.
    m_imageButton = FormPanel<PanelButton>(this, wxSize(60, 60), "rgb(42,42,42)");
    AddTo(e1, m_imageButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 24);
    auto* e2 = new wxGridSizer(1, 1, 0, 0);
    m_imageButton->SetSizer(e2);
    m_deviceImage = new ScaledBitmap(m_imageButton, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxDefaultSize, 0);
    AddTo(e2, m_deviceImage, 0, wxEXPAND | wxALL, 0);

    m_infoPanel = FormPanel(this, wxSize(-1, -1));
    AddTo(e1, m_infoPanel, 0, wxEXPAND | wxALL, 0);
    // Three stacked cells, switch then name then serial, with the serial's cell (row 2) taking the
    // spare height.
    auto* e3 = FormFlexGrid(3, 1, 0, 0);
    e3->AddGrowableCol(0);
    e3->AddGrowableRow(2);
    m_infoPanel->SetSizer(e3);
    m_deviceSwitch = FormPanel<DeviceOnOffSwitch>(m_infoPanel, wxSize(-1, 24));
    // wxRESERVE_SPACE_EVEN_IF_HIDDEN keeps the name and serial in place when the switch is hidden.
    AddTo(e3, m_deviceSwitch, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 2);
    m_nameLabel = FormLabel(m_infoPanel, "Name", FormColour("rgb(255,255,255)"), 18);
    AddTo(e3, m_nameLabel, 0, wxEXPAND | wxLEFT, 4);
    m_serialLabel = FormLabel<wxStaticText>(m_infoPanel, "Serial", FormColour("rgb(111,111,111)"), 16);
    AddTo(e3, m_serialLabel, 0, wxEXPAND | wxLEFT, 20);

    m_deviceConfig = FormPanel<DeviceConfig>(this, wxSize(-1, 60));
    AddTo(e1, m_deviceConfig, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    auto* e4 = new wxBoxSizer(wxHORIZONTAL);
    AddTo(e1, e4, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
    // Each entry points at the three members one action fills, so a new action is one more line
    // here plus its three members in the header.
    const struct {
        PanelButton** button;
        StaticSVG** icon;
        wxStaticText** label;
        const char* background;
        const char* picture;
        const char* text;
    } actions[] = {
        {&m_configureButton, &m_configureIcon, &m_configureLabel, "rgb(42,42,42)", "action_adjust_good",
         "Configure\nDevice"},
        {&m_configureErrorButton, &m_configureErrorIcon, &m_configureErrorLabel, "rgb(42,42,42)",
         "action_adjust_error", "Configure\nDevice"},
        {&m_identifyButton, &m_identifyIcon, &m_identifyLabel, "rgb(42,42,42)", "action_identify",
         "Identify\nDevice"},
        {&m_useButton, &m_useIcon, &m_useLabel, "rgb(42,42,42)", "action_start_good", "Use\nDevice"},
        {&m_useErrorButton, &m_useErrorIcon, &m_useErrorLabel, "rgb(37,37,37)", "action_start_error", "Use\nDevice"},
        {&m_quitButton, &m_quitIcon, &m_quitLabel, "rgb(42,42,42)", "action_quit", "Quit\nApp"},
    };
    // Buttons go into e4 in table order, which is their left-to-right order in the row; the error
    // variants sit next to their normal ones.
    for (const auto& action : actions) {
        const RowActionButton made =
            MakeRowActionButton(this, e4, 4, action.background, action.picture, action.text, wxALIGN_CENTRE);
        *action.button = made.button;
        *action.icon = made.icon;
        *action.label = made.label;
    }
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "DeviceEntryBase", wxSize(-1, -1));
}
