#pragma once
// The frame that the small frameless dialogs share: a one-column grid with
// a blue title bar (40 dialog units high, the title centred in white 20-point
// type) and below it the content panel, whose 2 x 1 grid holds a scrolled
// area in its growable row 0; the dialog adds its button bar as row 1.

#include "dialog_ex.h"
#include "drag_window_panel.h"

#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

struct FramedDialogParts {
    DragWindowPanel* titleBar;
    wxStaticText* titleLabel;
    wxPanel* contentPanel;
    wxFlexGridSizer* contentGrid;
    wxScrolledWindow* scrolledArea;
};

FramedDialogParts BuildFramedDialog(DialogEx* dialog, const char* title);
