#include "dialog_ex.h"

DialogEx::DialogEx(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
}
