#pragma once
// The X display that the Qt application opens. Qt's xcb platform aborts the
// process when it cannot open it, with advice to reinstall and a crash
// report; start-up opens it first, as Qt would, to end with a line that
// names it instead.

#include <optional>
#include <string>

struct qt_x_display {
    // Nullopt: DISPLAY is not set.
    std::optional<std::string> name;
    // Named by "-display" rather than by DISPLAY.
    bool from_argument = false;
};

// The display Qt opens for these arguments, read as Qt reads them ("-display"
// and "-platform" take the next argument, also with two dashes; the last
// counts), `platform_variable` (QT_QPA_PLATFORM) and `display_variable`
// (DISPLAY); nullptr stands for an unset variable. Nullopt when Qt is to run
// on another platform, or may fall back on one: "-platform", else a
// non-empty QT_QPA_PLATFORM, names a list of platforms ("a;b", each
// "name:options") with a name other than "xcb" in it.
std::optional<qt_x_display> x_display_qt_opens(int argc, const char* const* argv, const char* platform_variable,
                                               const char* display_variable);

// Opens `display` as Qt does and closes it again. Empty when it opened;
// else what could not be opened, as "Cannot open the X display \":9\" named
// by DISPLAY".
std::wstring x_display_failure(const qt_x_display& display);
