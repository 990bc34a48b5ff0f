/*
 * Re-sends a press made on a window inside the title bar to the bar itself, so that the bar's drag
 * handling sees it as its own.
 */
#include "title_bar_press.h"

void HandPressToTitleBar(const wxMouseEvent& press, DragWindowPanel* bar)
{
    wxPoint position = press.GetPosition();
    // Walks up from the pressed window to the bar, adding each window's position to move the point
    // into the bar's coordinates; a label at (10,4) in the bar turns a press at (3,2) into (13,6).
    for (auto* window = static_cast<wxWindow*>(press.GetEventObject()); window && window != bar;
         window = window->GetParent())
        position += window->GetPosition();
    // A copy, since the press arrives const; it is retargeted at the bar before the bar's handler
    // processes it.
    wxMouseEvent handed(press);
    handed.SetPosition(position);
    handed.SetEventObject(bar);
    handed.SetId(bar->GetId());
    bar->GetEventHandler()->ProcessEvent(handed);
}
