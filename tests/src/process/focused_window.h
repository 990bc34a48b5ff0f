#pragma once
// The window of the process that the user types into: shown, with the
// keyboard focus on it or on a window inside it (toolkits put it on a window
// of their own inside a dialog).

#include "end_to_end_fixture.h"
#include "support/eventually.h"
#include "support/x_windows.h"

#include <optional>
#include <string>

// Once the window with this title is shown and has the keyboard focus, the
// window; nullopt when it has not within the patience.
inline std::optional<x_windows::shown_window> focusedWindow(const std::string& title)
{
    std::optional<x_windows::shown_window> window;
    const auto focused = [&] { return (window = x_windows::find_on_screen(title)) && x_windows::focus_within(window->id); };
    if (!eventually(focused, patience, 20ms))
        return std::nullopt;
    return window;
}
