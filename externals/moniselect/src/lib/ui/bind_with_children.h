#pragma once
// One binding on a window and one on each of its direct children, in child
// order, so that a press on a label or icon inside a panel counts as a press
// on the panel.

#include "window_tree.h"

#include <wx/window.h>

template <typename EventTag, typename Class, typename EventArg, typename EventHandler>
void BindWithChildren(wxWindow* window, const EventTag& eventType, void (Class::*method)(EventArg&),
                      EventHandler* handler, int id = wxID_ANY, int lastId = wxID_ANY, wxObject* userData = nullptr)
{
    window->Bind(eventType, method, handler, id, lastId, userData);
    for (wxWindow* child : window->GetChildren())
        child->Bind(eventType, method, handler, id, lastId, userData);
}

// The handler on the window and on every window inside it, however deep: a
// press on a text inside an inner panel counts as a press on the window too.
template <typename EventTag, typename Class, typename EventArg, typename EventHandler>
void BindWithDescendants(wxWindow* window, const EventTag& eventType, void (Class::*method)(EventArg&),
                         EventHandler* handler)
{
    ForEachInTree(window, [&](wxWindow* each) { each->Bind(eventType, method, handler); });
}

// The same as BindWithChildren with a callable handler.
template <typename EventTag, typename Functor>
void BindWithChildren(wxWindow* window, const EventTag& eventType, const Functor& functor)
{
    window->Bind(eventType, functor);
    for (wxWindow* child : window->GetChildren())
        child->Bind(eventType, functor);
}
