#pragma once
// One mode of the configuration page's side bar; the page sets its index
// and texts and makes the item its own button target.

#include "sidebar_item_base.h"

class SidebarItem : public SidebarItemBase {
public:
    SidebarItem(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    int m_modeIndex = -1;

    using SidebarItemBase::m_label;
    using SidebarItemBase::m_subText;
};
