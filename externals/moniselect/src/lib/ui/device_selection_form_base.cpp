/*
 * Builds the device selection dialog's whole widget tree in the constructor, from top to bottom. A
 * one-column grid holds the draggable title bar and the content panel, and its second row takes
 * any extra height. The content panel stacks the column header strip, the scrolled device list and
 * the bottom bar. Panel and label sizes pass through the form kit as dialog units, and sizer
 * borders as device-independent pixels. The device list and the adapter button panel get empty
 * sizers here, and the protected members give code built on this class a way to reach each
 * control.
 */
#include "device_selection_form_base.h"

#include "form_kit.h"
#include "label_button.h"

namespace {

// A square icon button of the title bar: the button, its 1 x 1 grid and
// its centred icon.
PanelButton* TitleButton(wxWindow* bar, wxSizer* barSizer, const char* icon, StaticSVG*& iconMember)
{
    auto* button = FormPanel<PanelButton>(bar, wxSize(60, 60), "rgb(8,85,164)");
    AddTo(barSizer, button, 1, wxEXPAND | wxALL, 0);
    // The 1 x 1 grid with both centre alignments keeps the icon in the middle of the button
    // whatever size the button is given.
    auto* grid = new wxGridSizer(1, 1, 0, 0);
    button->SetSizer(grid);
    // The icon goes out through the reference, so the caller's member points at it. It is 34
    // dialog units square.
    iconMember = FormIcon(button, icon, 34);
    AddTo(grid, iconMember, 1, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    return button;
}

// A white vertical line of the title bar, one pixel wide.
wxPanel* TitleSeparator(wxWindow* bar, wxSizer* barSizer)
{
    auto* line = FormPanel(bar, wxSize(1, -1), "rgb(255,255,255)");
    // SetMinSize pins the line's minimum width at one pixel. wxEXPAND then stretches it over the
    // full height of the bar's row.
    line->SetMinSize(wxSize(1, -1));
    AddTo(barSizer, line, 0, wxEXPAND | wxALL, 0);
    return line;
}

} // namespace

DeviceSelectionFormBase::DeviceSelectionFormBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                 const wxPoint& pos, const wxSize& size, long style)
    : DialogEx(parent, id, title, pos, size, style)
{
    // This must come before any control is built, so that the dialog bitmap set is loaded before
    // the title bar icons look up their bitmaps.
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    const wxColour white = FormColour("rgb(255,255,255)"), grey = FormColour("rgb(137,137,137)");

    // Zero rows and one column means rows are added as items arrive. Row 1, the content, grows,
    // while the 60-unit title bar keeps its height.
    auto* s1 = FormFlexGrid(0, 1, 0, 0);
    s1->AddGrowableCol(0);
    s1->AddGrowableRow(1);
    SetSizer(s1);
    m_titleBar = FormPanel<DragWindowPanel>(this, wxSize(-1, 60), "rgb(8,85,164)");
    AddTo(s1, m_titleBar, 0, wxEXPAND | wxALL, 0);
    // One row, with columns added in call order. Column 0, the title text panel, takes all spare
    // width, which pushes the separators and the two icon buttons to the right edge.
    auto* s2 = FormFlexGrid(1, 0, 0, 0);
    s2->AddGrowableCol(0);
    s2->AddGrowableRow(0);
    m_titleBar->SetSizer(s2);
    m_titleTextPanel = FormPanel(m_titleBar, wxSize(-1, -1));
    AddTo(s2, m_titleTextPanel, 0, wxEXPAND | wxALL, 0);
    // Title in row 0, which grows so the title centres in the bar's height. The subtitle starts
    // empty and sits below the title with a 6-pixel bottom border.
    auto* s3 = FormFlexGrid(2, 1, 0, 0);
    s3->AddGrowableCol(0);
    s3->AddGrowableRow(0);
    m_titleTextPanel->SetSizer(s3);
    m_titleLabel = FormLabel<wxStaticText>(m_titleTextPanel, "Veltrano - EDID Device Detection", white, 20);
    AddTo(s3, m_titleLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_subtitleLabel = FormLabel<wxStaticText>(m_titleTextPanel, "", white, 9);
    AddTo(s3, m_subtitleLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 6);
    // The call order fixes the column order: separator, settings, separator, info.
    m_titleSeparatorLeft = TitleSeparator(m_titleBar, s2);
    m_settingsButton = TitleButton(m_titleBar, s2, "settings", m_settingsIcon);
    m_titleSeparatorRight = TitleSeparator(m_titleBar, s2);
    m_infoButton = TitleButton(m_titleBar, s2, "info", m_infoIcon);

    m_contentPanel = FormPanel(this, wxSize(-1, -1));
    AddTo(s1, m_contentPanel, 0, wxEXPAND | wxALL, 0);
    // Header in row 0, the device list in row 1, which alone grows, and the bottom bar in row 2.
    auto* s6 = FormFlexGrid(3, 1, 0, 0);
    s6->AddGrowableCol(0);
    s6->AddGrowableRow(1);
    m_contentPanel->SetSizer(s6);
    m_columnHeaderPanel = FormPanel(m_contentPanel, wxSize(-1, 24), "rgb(33,33,33)");
    AddTo(s6, m_columnHeaderPanel, 0, wxEXPAND | wxALL, 0);
    auto* s7 = new wxBoxSizer(wxHORIZONTAL);
    m_columnHeaderPanel->SetSizer(s7);
    m_deviceColumnLabel = FormLabel(m_columnHeaderPanel, "Device", grey, 22);
    // In a horizontal box the left borders are gaps from the end of the previous label, not
    // positions. At 96 DPI the Configuration label starts 200 pixels after the end of the Device
    // label.
    AddTo(s7, m_deviceColumnLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 150);
    m_configurationColumnLabel = FormLabel(m_columnHeaderPanel, "Configuration", grey, 22);
    AddTo(s7, m_configurationColumnLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 200);
    m_actionsColumnLabel = FormLabel(m_columnHeaderPanel, "Actions", grey, 22);
    AddTo(s7, m_actionsColumnLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 350);
    m_deviceList = FormPanel<wxScrolledWindow>(m_contentPanel, wxSize(-1, -1), "rgb(33,33,33)", wxVSCROLL);
    // The list scrolls in 5-pixel steps. Its flag below keeps the list's space in the layout while
    // it is hidden.
    m_deviceList->SetScrollRate(5, 5);
    AddTo(s6, m_deviceList, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    // The list's vertical box starts empty.
    m_deviceList->SetSizer(new wxBoxSizer(wxVERTICAL));

    m_bottomBar = FormPanel(m_contentPanel, wxSize(-1, 56), "rgb(42,42,42)");
    AddTo(s6, m_bottomBar, 0, wxEXPAND | wxALL, 0);
    auto* s9 = new wxBoxSizer(wxVERTICAL);
    m_bottomBar->SetSizer(s9);
    m_bottomBarLine = FormPanel(m_bottomBar, wxSize(-1, 2), "rgb(42,42,42)");
    AddTo(s9, m_bottomBarLine, 0, wxEXPAND | wxALL, 0);
    // Column 0, the GPU panel, takes the spare width of the bottom bar. The items that follow fill
    // the next columns in the order they are added.
    auto* s10 = FormFlexGrid(2, 5, 0, 0);
    s10->AddGrowableCol(0);
    s10->AddGrowableRow(0);
    AddTo(s9, s10, 1, wxEXPAND | wxALL, 5);
    m_gpuPanel = FormPanel(m_bottomBar, wxSize(-1, 50), "rgb(42,42,42)");
    AddTo(s10, m_gpuPanel, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    // The label panel keeps its 120-unit width, and column 1, the adapter button panel, takes the
    // rest.
    auto* s11 = FormFlexGrid(1, 3, 0, 0);
    s11->AddGrowableCol(1);
    s11->AddGrowableRow(0);
    m_gpuPanel->SetSizer(s11);
    m_gpuLabelPanel = FormPanel(m_gpuPanel, wxSize(120, -1));
    AddTo(s11, m_gpuLabelPanel, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 6);
    auto* s12 = FormFlexGrid(0, 2, 0, 0);
    m_gpuLabelPanel->SetSizer(s12);
    m_selectedGpuLabel = FormLabel(m_gpuLabelPanel, "Selected GPU:", white, 18);
    AddTo(s12, m_selectedGpuLabel, 0, wxEXPAND | wxLEFT, 4);
    m_adapterButtonPanel = FormPanel(m_gpuPanel, wxSize(-1, 50), "rgb(33,33,33)");
    AddTo(s11, m_adapterButtonPanel, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN,
          6);
    // The gap between adapter buttons is plain pixels.
    auto* s13 = FormFlexGrid(1, 0, 0, 4);
    // One row, with a column added per adapter button.
    s13->AddGrowableRow(0);
    m_adapterButtonPanel->SetSizer(s13);
    m_detectionPanel = FormPanel(m_bottomBar, wxSize(-1, -1));
    AddTo(s10, m_detectionPanel, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    auto* s14 = new wxBoxSizer(wxHORIZONTAL);
    m_detectionPanel->SetSizer(s14);
    m_busyIndicator = FormPanel<BusyIndicator>(m_detectionPanel, wxSize(-1, -1));
    // Unlike FormPanel's size, SetMinSize takes plain pixels.
    m_busyIndicator->SetMinSize(wxSize(60, 40));
    AddTo(s14, m_busyIndicator, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_detectingLabel = FormLabel(m_detectionPanel, "Detecting devices...", grey, 16, wxSize(140, -1));
    AddTo(s14, m_detectingLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Both label buttons are 100 x 30 dialog units with an 8-pixel right border. Their labels come
    // back through the last argument.
    m_nvidiaButton = MakeLabelButton(m_bottomBar, s10, wxSize(100, 30), "rgb(104,165,0)",
                                     wxALIGN_CENTER_VERTICAL | wxRIGHT, 8, "NVIDIA", m_nvidiaLabel);
    m_quitButton = MakeLabelButton(m_bottomBar, s10, wxSize(100, 30), "rgb(242,108,78)",
                                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 8, "Quit", m_quitLabel);

    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    // The minimum client size is 1280 x 720 pixels and the starting size 1280 x 720 dialog units,
    // then the dialog is fitted and centred. With false, no saved geometry is used.
    FinishDialog(this, "DeviceSelectionFormBase", wxSize(1280, 720), false);
}
