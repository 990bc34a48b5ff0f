#pragma once
// The process's X display and the platform Qt runs on. As in every X
// program, the display is the one "-display" names, else DISPLAY's; every
// window of the process is on it: Qt's, the renderer's (which it puts into
// Qt's), the device selection's and those of its children. Start-up opens it
// first, so that a missing one ends the process with a line that names it
// rather than with Qt's abort, advice to reinstall and a crash report.

#include <optional>
#include <string>
#include <vector>

struct x_display_name {
    // Nullopt: DISPLAY is not set.
    std::optional<std::string> name;
    // Named by "-display" rather than by DISPLAY.
    bool from_argument = false;
};

// The display for these arguments and `display_variable` (DISPLAY; nullptr:
// unset), read as Qt's xcb platform reads them: "-display" takes the next
// argument, also with two dashes; the last counts; an empty one is
// DISPLAY's.
x_display_name process_x_display(int argc, const char* const* argv, const char* display_variable);

// Opens `display` and closes it again. Empty when it opened; else what
// could not be opened, as "Cannot open the X display \":9\" named by
// DISPLAY".
std::wstring x_display_failure(const x_display_name& display);

// Whether the platform asked for is Qt's offscreen one, the only one kept:
// the first name in the list ("a;b", each "name:options", any case) that
// "-platform" names (read as "-display" is), else `platform_variable`
// (QT_QPA_PLATFORM; nullptr: unset).
bool offscreen_platform_asked(int argc, const char* const* argv, const char* platform_variable);

// The arguments for the Qt application: the process's own, with Qt put on
// xcb (a "-platform xcb" in front and every "-platform" value made "xcb"),
// or as they are when `keep_platform`. Qt takes its options out of them: it
// keeps references to the count and the list, which live as long as this.
class qt_arguments {
public:
    qt_arguments(int argc, char** argv, bool keep_platform);
    qt_arguments(const qt_arguments&) = delete;
    qt_arguments& operator=(const qt_arguments&) = delete;

    int& count() { return count_; }
    char** values() { return values_.data(); }

private:
    int count_ = 0;
    // Ends with a null pointer.
    std::vector<char*> values_;
};
