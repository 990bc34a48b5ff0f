/*
 * Wraps wxStaticText as a class of its own; its best size is wxStaticText's, unchanged.
 */
#include "static_text_fixed.h"

StaticTextFixed::StaticTextFixed(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name)
    : wxStaticText(parent, id, label, pos, size, style, name)
{
}

// Overridden only to forward to the base.
wxSize StaticTextFixed::DoGetBestSize() const
{
    return wxStaticText::DoGetBestSize();
}
