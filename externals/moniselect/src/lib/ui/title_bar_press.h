#pragma once
// A frameless dialog drags by its title text as well as by its bar: a press
// on a window inside the bar is handed to the bar as the bar's own, its
// position moved into the bar's coordinates.

#include "drag_window_panel.h"

#include <wx/event.h>

void HandPressToTitleBar(const wxMouseEvent& press, DragWindowPanel* bar);
