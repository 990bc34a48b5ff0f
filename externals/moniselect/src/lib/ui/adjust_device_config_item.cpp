/*
 * Fills in one check row built by the base class. SetTitle sets the category icon and text.
 * SetState sets the verdict's name, state icon and coloured message, then relayouts the row.
 */
#include "adjust_device_config_item.h"

#include "form_kit.h"

AdjustDeviceConfigItem::AdjustDeviceConfigItem(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style)
    : AdjustDeviceConfigItemBase(parent, id, pos, size, style)
{
}

void AdjustDeviceConfigItem::SetTitle(const wxString& icon, const wxString& category)
{
    m_statusIcon->SetSVG(icon);
    m_categoryLabel->SetLabelText(category);
}

void AdjustDeviceConfigItem::SetState(int level, const wxString& name, const wxString& icon, const wxString& message)
{
    static const char* const levelColours[] = {"rgb(255,255,255)", "rgb(203,165,69)", "rgb(242,108,78)"};
    // Levels outside 0-2, e.g. 3 or -1, skip the table and change only the texts and icon.
    if (level >= 0 && level <= 2)
        m_statusLabel->SetForegroundColour(FormColour(levelColours[level]));
    m_nameLabel->SetLabelText(name);
    m_stateIcon->SetSVG(icon);
    m_statusLabel->SetLabelText(message);
    // Layout after the texts change, so the row's sizers fit the new label lengths.
    Layout();
}
