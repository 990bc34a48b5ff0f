/*
 * Reads "-display" and "-platform" from the command line the way Qt's xcb platform does, and
 * test-opens the chosen X display with Xlib to word a failure. It also builds the argument list
 * handed to the Qt application. The last occurrence of an option wins, and a value that has been
 * read is never taken as an option itself.
 */
#include "process_x_display.h"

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

// The value of the last `name` option that has one; nullptr for none.
const char* last_value(int argc, const char* const* argv, const char* name)
{
    const char* value = nullptr;
    // i + 1 < argc skips an option in last place, which has no value, and ++i steps over each
    // value it takes.
    for (int i = 1; i + 1 < argc; ++i)
        if (is_option(argv[i], name))
            value = argv[++i];
    return value;
}

// Qt tries the names of the list in turn; an empty one is no platform.
std::string first_platform(const std::string& platforms)
{
    std::istringstream list(platforms);
    // Each entry is cut at ':' and lowercased. For ";Offscreen:x" the empty first entry is skipped
    // and the result is "offscreen".
    for (std::string entry; std::getline(list, entry, ';');) {
        std::string name = entry.substr(0, entry.find(':'));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!name.empty())
            return name;
    }
    return {};
}

} // namespace

x_display_name process_x_display(int argc, const char* const* argv, const char* display_variable)
{
    // Xlib reads an empty name as DISPLAY's.
    const char* display_argument = last_value(argc, argv, "-display");
    if (display_argument && *display_argument)
        return x_display_name{display_argument, true};
    if (display_variable)
        return x_display_name{display_variable, false};
    return x_display_name{};
}

std::wstring x_display_failure(const x_display_name& display)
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

bool offscreen_platform_asked(int argc, const char* const* argv, const char* platform_variable)
{
    const char* platforms = last_value(argc, argv, "-platform");
    if (!platforms)
        platforms = platform_variable ? platform_variable : "";
    return first_platform(platforms) == "offscreen";
}

qt_arguments::qt_arguments(int argc, char** argv, bool keep_platform)
{
    // Static, so the pointers put into values_ stay valid for as long as the list is used.
    static char platform_option[] = "-platform";
    static char xcb[] = "xcb";
    values_.assign(argv, argv + argc);
    if (!keep_platform) {
        // Qt takes the last "-platform" it reads.
        for (int i = 1; i + 1 < argc; ++i)
            if (is_option(argv[i], "-platform"))
                values_[size_t(i) + 1] = xcb;
        // min(argc, 1) puts the pair after the program name, or at the front when argc is 0. For
        // app -platform wayland the result is app -platform xcb -platform xcb, with a count of 5.
        values_.insert(values_.begin() + std::min(argc, 1), {platform_option, xcb});
    }
    count_ = int(values_.size());
    // count_ does not include this closing null pointer.
    values_.push_back(nullptr);
}
