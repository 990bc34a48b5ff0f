/*
 * Builds the shared frame of a frameless dialog and returns its parts. A one-column grid holds a
 * 40-unit draggable blue title bar with the centred title, and below it a content panel that takes
 * the spare height. The content panel's two-row grid holds a vertically scrolled area in its
 * growing first row. The returned grid lets the caller add items below that area.
 */
#include "framed_dialog.h"

#include "form_kit.h"

FramedDialogParts BuildFramedDialog(DialogEx* dialog, const char* title)
{
    FramedDialogParts parts;
    auto* dialogGrid = FormFlexGrid(0, 1, 0, 0);
    dialogGrid->AddGrowableCol(0);
    dialogGrid->AddGrowableRow(1);
    dialog->SetSizer(dialogGrid);
    parts.titleBar = FormPanel<DragWindowPanel>(dialog, wxSize(-1, 40), "rgb(8,85,164)");
    AddTo(dialogGrid, parts.titleBar, 0, wxEXPAND | wxALL, 0);
    // The grid declares three columns, but only the title is added here. Column 0 takes the spare
    // width, so the title stays centred across the bar.
    auto* titleGrid = FormFlexGrid(1, 3, 0, 0);
    titleGrid->AddGrowableCol(0);
    titleGrid->AddGrowableRow(0);
    parts.titleBar->SetSizer(titleGrid);
    parts.titleLabel = FormLabel<wxStaticText>(parts.titleBar, title, FormColour("rgb(255,255,255)"), 20);
    AddTo(titleGrid, parts.titleLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 0);

    parts.contentPanel = FormPanel(dialog, wxSize(-1, -1));
    AddTo(dialogGrid, parts.contentPanel, 0, wxEXPAND | wxALL, 0);
    parts.contentGrid = FormFlexGrid(2, 1, 0, 0);
    parts.contentGrid->AddGrowableCol(0);
    parts.contentGrid->AddGrowableRow(0);
    parts.contentPanel->SetSizer(parts.contentGrid);
    parts.scrolledArea = FormPanel<wxScrolledWindow>(parts.contentPanel, wxSize(-1, -1), "rgb(33,33,33)", wxVSCROLL);
    // The area scrolls in 5-pixel steps and keeps its layout space while hidden.
    parts.scrolledArea->SetScrollRate(5, 5);
    AddTo(parts.contentGrid, parts.scrolledArea, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    return parts;
}
