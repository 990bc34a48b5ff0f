#pragma once
// The forms the gallery can show, by name.

#include <wx/string.h>

class wxFrame;
class wxWindow;

// Builds the form `name` inside `frame` and returns the window to picture;
// null for an unknown name.
wxWindow* BuildGalleryForm(wxFrame* frame, const wxString& name);
