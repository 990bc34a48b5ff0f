#pragma once
// The name of the graphics adapter through which OpenGL draws, read from a
// hidden OpenGL context.

#include <wx/string.h>

#include <string>

// Makes a hidden window with an OpenGL context and names its renderer: true
// with the name in `out`; false, `out` unchanged, when GLFW cannot start or
// no window can be made. Main thread only.
bool openGLRendererName(wxString* out);

// The name from the context's vendor and renderer texts (null taken as
// empty): the vendor is cut before " Corporation"; the renderer alone when
// it contains the vendor or "Intel ", else vendor, a blank and renderer.
std::string composeRendererName(const char* vendor, const char* renderer);
