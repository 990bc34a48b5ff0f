#pragma once
// A window and every window inside it, however deep, each before its children.

#include <wx/window.h>

template <typename Visit>
void ForEachInTree(wxWindow* window, const Visit& visit)
{
    visit(window);
    for (wxWindow* child : window->GetChildren())
        ForEachInTree(child, visit);
}
