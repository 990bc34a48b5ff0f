#pragma once
// Looking at a built form as a user's tools would: its windows in creation
// order (a nested form counts as one window), what each shows, and where
// each sits.

#include <wx/window.h>

#include <map>
#include <string>
#include <vector>

// One expected window: its class, the index of its parent in the list (-1:
// the form), its text, its own background and text colours ("" for none
// set; null: not
// checked) and its font size (0: none set; a set font is "Montserrat").
struct ExpectedWindow {
    const char* kind;
    int parent;
    const char* text;
    const char* background;
    const char* foreground;
    int points;
};

// The form's windows in creation order, without descending into nested
// forms (windows named "...Base").
std::vector<wxWindow*> FormWindows(wxWindow* form);

// The window's class name as written in the code.
std::string KindOf(const wxWindow* window);

// Checks every window of the form against the table; the messages name the
// row that differs.
void ExpectFormWindows(wxWindow* form, const std::vector<ExpectedWindow>& table);

// Lays out every sizer of the form from the top down.
void LayoutAll(wxWindow* window);

// Where each window of the list sits, relative to the form.
std::map<wxWindow*, wxRect> FormRects(wxWindow* form, const std::vector<wxWindow*>& windows);

// Hides `hidden`, lays the form out again and tells whether every other
// shown window of the form kept its place and size.
bool OthersStayWhenHidden(wxWindow* form, wxWindow* hidden);
