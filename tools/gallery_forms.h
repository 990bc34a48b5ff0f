#pragma once
// The forms the gallery can show, by name.

#include <wx/string.h>

class wxFrame;
class wxWindow;

// Builds the form `name` inside `frame` and returns the window to picture;
// null for an unknown name.
wxWindow* BuildGalleryForm(wxFrame* frame, const wxString& name);

// Whether the form `name` is a dialog of its own (shown by itself, not in
// the frame).
bool IsGalleryDialog(const wxString& name);

// Stops every busy indicator in the window's tree at the same point of its
// animation, three segments and a third in (30 ticks given by hand), so that
// a picture is the same every time. Indicators tick only while shown: call
// it once the form is.
void HoldBusyIndicatorsStill(wxWindow* window);
