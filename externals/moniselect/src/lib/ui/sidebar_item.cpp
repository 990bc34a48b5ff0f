/*
 * Only forwards construction to the generated side bar entry layout.
 */
#include "sidebar_item.h"

SidebarItem::SidebarItem(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : SidebarItemBase(parent, id, pos, size, style)
{
}
