/*
 * Works out which X display the Qt application will open, from the same options and variables Qt
 * reads, and test-opens it with Xlib so that start-up can report a failure by name. A display is
 * returned only when every platform named is "xcb", or when none is named.
 */
#include "qt_x_display.h"

#include "process/support/text_encoding.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace {

// "--name" is read as "-name".
bool is_option(const char* argument, const char* name)
{
    if (std::strncmp(argument, "--", 2) == 0)
        ++argument;
    return std::strcmp(argument, name) == 0;
}

// An empty list has no entries and counts as xcb only. "xcb;;XCB:opt" gives true, and
// "wayland;xcb" gives false.
bool only_xcb(const std::string& platforms)
{
    std::istringstream list(platforms);
    for (std::string entry; std::getline(list, entry, ';');) {
        std::string name = entry.substr(0, entry.find(':'));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // Qt tries an empty name, finds no such platform and goes on.
        if (!name.empty() && name != "xcb")
            return false;
    }
    return true;
}

} // namespace

std::optional<qt_x_display> x_display_qt_opens(int argc, const char* const* argv, const char* platform_variable,
                                               const char* display_variable)
{
    // An unset variable becomes the empty list, which only_xcb accepts.
    std::string platforms = platform_variable ? platform_variable : "";
    const char* display_argument = nullptr;
    // A "-platform" argument replaces the variable's list entirely rather than adding to it, and
    // each value taken is skipped.
    for (int i = 1; i + 1 < argc; ++i) {
        if (is_option(argv[i], "-platform"))
            platforms = argv[++i];
        else if (is_option(argv[i], "-display"))
            display_argument = argv[++i];
    }
    if (!only_xcb(platforms))
        return std::nullopt;
    // Xlib reads an empty name as DISPLAY's.
    if (display_argument && *display_argument)
        return qt_x_display{display_argument, true};
    if (display_variable)
        return qt_x_display{display_variable, false};
    return qt_x_display{};
}

std::wstring x_display_failure(const qt_x_display& display)
{
    if (!display.name)
        return L"Cannot open an X display: DISPLAY is not set";
    if (display.name->empty())
        return L"Cannot open an X display: DISPLAY is empty";
    if (Display* opened = XOpenDisplay(display.name->c_str())) {
        XCloseDisplay(opened);
        return {};
    }
    return L"Cannot open the X display \"" + utf8_to_wide_lossy(*display.name) + L"\" named by " +
           (display.from_argument ? L"-display" : L"DISPLAY");
}
