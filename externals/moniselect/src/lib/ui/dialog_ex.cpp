#include "dialog_ex.h"

DialogEx::DialogEx(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
}

DialogEx::~DialogEx()
{
    // wx sends the destroy event only once wxDialog's destructor has run, when
    // this is no longer a wxTopLevelWindow; the saved geometry
    // (wxPersistentTLW) takes the window as one. So it goes out here, while it
    // still is.
    SendDestroyEvent();
}
