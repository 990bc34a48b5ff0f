#include "qt_x_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string describe(const std::optional<qt_x_display>& display)
{
    if (!display)
        return "no X display";
    if (!display->name)
        return "DISPLAY unset";
    return "\"" + *display->name + "\" by " + (display->from_argument ? "-display" : "DISPLAY");
}

// Each row as Qt 5.15's QApplication reads it; those with a display that
// cannot be opened abort there.
TEST(XDisplayQtOpens, IsReadFromTheArgumentsAndTheEnvironmentAsQtReadsThem)
{
    const struct {
        std::vector<const char*> arguments; // behind the program's path
        const char* platform;               // QT_QPA_PLATFORM, nullptr: unset
        const char* display;                // DISPLAY, nullptr: unset
        const char* expected;
    } cases[] = {
        {{"-port", "5000"}, nullptr, ":5", "\":5\" by DISPLAY"},
        {{"-port", "5000"}, nullptr, nullptr, "DISPLAY unset"},
        {{"-port", "5000"}, nullptr, "", "\"\" by DISPLAY"},
        {{"-display", ":7", "-port", "5000"}, nullptr, ":5", "\":7\" by -display"},
        {{"--display", ":7"}, nullptr, nullptr, "\":7\" by -display"},
        {{"-display", ":7", "-display", ":8"}, nullptr, ":5", "\":8\" by -display"},
        // Without a value it is no option; an empty name is DISPLAY's.
        {{"-port", "5000", "-display"}, nullptr, ":5", "\":5\" by DISPLAY"},
        {{"-display", ""}, nullptr, ":5", "\":5\" by DISPLAY"},
        {{}, "offscreen", nullptr, "no X display"},
        {{}, "", nullptr, "DISPLAY unset"},
        {{}, "XCB:option", ":5", "\":5\" by DISPLAY"},
        // Qt falls back on the next platform, or tries the empty name and fails.
        {{}, "xcb;offscreen", nullptr, "no X display"},
        {{}, "xcb;", nullptr, "DISPLAY unset"},
        // The argument comes before the variable.
        {{"-platform", "offscreen"}, "xcb", ":5", "no X display"},
        {{"--platform", "xcb"}, "offscreen", ":5", "\":5\" by DISPLAY"},
        {{"-port", "5000", "-platform"}, "offscreen", ":5", "no X display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + " QT_QPA_PLATFORM " +
                     (c.platform ? c.platform : "unset") + " DISPLAY " + (c.display ? c.display : "unset"));
        std::vector<const char*> argv{"/opt/pixolune/pixolune-process"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(describe(x_display_qt_opens(int(argv.size()), argv.data(), c.platform, c.display)), c.expected);
    }
}

} // namespace
