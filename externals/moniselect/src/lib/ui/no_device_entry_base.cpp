/*
 * Builds the empty-list row as a two-row grid: a 4-pixel grey separator inset 20 on each side,
 * then a growable row of three columns. The first column centres the message, the driver-restart
 * hint and the help link. The other two columns hold the settings and quit buttons from
 * MakeRowActionButton, whose button, icon and label are copied into the fields for the dialog to
 * wire.
 */
#include "no_device_entry_base.h"

#include "form_kit.h"
#include "row_action_button.h"

#include <wx/hyperlink.h>

NoDeviceEntryBase::NoDeviceEntryBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    const wxColour dim = FormColour("rgb(111,111,111)");
    auto* n1 = FormFlexGrid(2, 1, 0, 0);
    n1->AddGrowableCol(0);
    // Only row 1 grows, so the separator keeps its 4-pixel height and the content takes the rest.
    n1->AddGrowableRow(1);
    SetSizer(n1);
    m_separatorLine = FormPanel(this, wxSize(-1, -1), "rgb(136,136,136)");
    // The panel is made with a default size and then given a minimum height of 4, which the sizer
    // keeps because row 0 does not grow.
    m_separatorLine->SetMinSize(wxSize(-1, 4));
    AddTo(n1, m_separatorLine, 0, wxEXPAND | wxLEFT | wxRIGHT, 20);
    // The gap beside the buttons is plain pixels.
    auto* n2 = FormFlexGrid(1, 3, 0, 6);
    // Column 0, the text, takes the spare width; the two button columns keep their own size.
    n2->AddGrowableCol(0);
    n2->AddGrowableRow(0);
    AddTo(n1, n2, 1, wxEXPAND | wxALL, 0);
    auto* n3 = FormFlexGrid(3, 1, 0, 0);
    n3->AddGrowableCol(0);
    n3->AddGrowableRow(0);
    // The text column is centred rather than expanded, so the three lines sit together in the
    // middle of the free space.
    AddTo(n2, n3, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 0);
    m_noDeviceLabel = FormLabel(this, "No devices found. Please connect a Quorvel SLM device.", dim, 18);
    AddTo(n3, m_noDeviceLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 0);
    m_restartDriverHint = FormLabel<wxStaticText>(
        this, "Try using \"Shift + Ctrl + Win + B\" to restart the graphics driver.", dim, 9);
    AddTo(n3, m_restartDriverHint, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 5);
    m_whereIsMyDeviceLink = FormLink(this, "Where is my device?", 9);
    AddTo(n3, m_whereIsMyDeviceLink, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 5);
    // Centred captions that do not resize when their text is set, so the two-line button texts
    // keep the size they were laid out with.
    const long labelStyle = wxALIGN_CENTRE | wxST_NO_AUTORESIZE;
    const RowActionButton settings = MakeRowActionButton(this, n2, 0, "rgb(42,42,42)", "action_adjust_good",
                                                         "Additional\nSettings", labelStyle);
    m_settingsButton = settings.button;
    m_settingsIcon = settings.icon;
    m_settingsLabel = settings.label;
    const RowActionButton quit =
        MakeRowActionButton(this, n2, 4, "rgb(42,42,42)", "action_quit", "Quit\nApp", labelStyle);
    m_quitButton = quit.button;
    m_quitIcon = quit.icon;
    m_quitLabel = quit.label;
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "NoDeviceEntryBase", wxSize(-1, -1));
}
