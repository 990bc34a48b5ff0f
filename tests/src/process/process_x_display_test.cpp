#include "process_x_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const program = "/opt/pixolune/pixolune-process";

// The program's path and then `arguments`.
std::vector<const char*> commandLine(const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

std::string describe(const x_display_name& display)
{
    if (!display.name)
        return "DISPLAY unset";
    return "\"" + *display.name + "\" by " + (display.from_argument ? "-display" : "DISPLAY");
}

// Each row as Qt 5.15's xcb platform reads it.
TEST(ProcessXDisplay, IsReadFromTheArgumentsAndDisplayAsQtReadsThem)
{
    const struct {
        std::vector<const char*> arguments; // behind the program's path
        const char* display;                // DISPLAY, nullptr: unset
        const char* expected;
    } cases[] = {
        {{"-port", "5000"}, ":5", "\":5\" by DISPLAY"},
        {{"-port", "5000"}, nullptr, "DISPLAY unset"},
        {{"-port", "5000"}, "", "\"\" by DISPLAY"},
        {{"-display", ":7", "-port", "5000"}, ":5", "\":7\" by -display"},
        {{"--display", ":7"}, nullptr, "\":7\" by -display"},
        {{"-display", ":7", "-display", ":8"}, ":5", "\":8\" by -display"},
        // Without a value it is no option; an empty name is DISPLAY's.
        {{"-port", "5000", "-display"}, ":5", "\":5\" by DISPLAY"},
        {{"-display", ""}, ":5", "\":5\" by DISPLAY"},
        // The platform asked for changes nothing.
        {{"-platform", "offscreen"}, nullptr, "DISPLAY unset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + " DISPLAY " + (c.display ? c.display : "unset"));
        const std::vector<const char*> argv = commandLine(c.arguments);
        EXPECT_EQ(describe(process_x_display(int(argv.size()), argv.data(), c.display)), c.expected);
    }
}

// Qt's windows hold the renderer's X windows: every platform but the
// offscreen one of the tests becomes xcb, also one that Qt would fall back
// on from a list.
TEST(OffscreenPlatformAsked, IsTheFirstPlatformOfTheArgumentElseOfTheVariable)
{
    const struct {
        std::vector<const char*> arguments;
        const char* platform; // QT_QPA_PLATFORM, nullptr: unset
        bool offscreen;
    } cases[] = {
        {{}, nullptr, false},
        {{}, "offscreen", true},
        {{}, "Offscreen:fontengine=freetype;xcb", true},
        // Qt tries an empty name, finds no such platform and goes on.
        {{}, ";offscreen", true},
        {{}, "wayland", false},
        {{}, "wayland;offscreen", false},
        {{}, "xcb;offscreen", false},
        // The argument comes before the variable; the last counts.
        {{"-platform", "offscreen"}, "xcb", true},
        {{"--platform", "wayland"}, "offscreen", false},
        {{"-platform", "offscreen", "-platform", "wayland"}, nullptr, false},
        {{"-port", "5000", "-platform"}, "offscreen", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + " QT_QPA_PLATFORM " +
                     (c.platform ? c.platform : "unset"));
        const std::vector<const char*> argv = commandLine(c.arguments);
        EXPECT_EQ(offscreen_platform_asked(int(argv.size()), argv.data(), c.platform), c.offscreen);
    }
}

// Whatever "-platform" Qt reads in them names xcb, also where none was
// given (QT_QPA_PLATFORM would count then).
TEST(QtArguments, PutQtOnXcbUnlessThePlatformIsKept)
{
    const struct {
        std::vector<const char*> arguments;
        bool keepPlatform;
        std::vector<std::string> expected; // behind the program's path
    } cases[] = {
        {{"-port", "5000"}, false, {"-platform", "xcb", "-port", "5000"}},
        {{"-platform", "wayland", "-port", "5000", "--platform", "wayland;xcb"},
         false,
         {"-platform", "xcb", "-platform", "xcb", "-port", "5000", "--platform", "xcb"}},
        // Without a value it is no option.
        {{"-port", "5000", "-platform"}, false, {"-platform", "xcb", "-port", "5000", "-platform"}},
        {{"-platform", "offscreen", "-port", "5000"}, true, {"-platform", "offscreen", "-port", "5000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + (c.keepPlatform ? " kept" : ""));
        std::vector<std::string> texts(c.arguments.begin(), c.arguments.end());
        texts.insert(texts.begin(), program);
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        qt_arguments qt(int(argv.size()), argv.data(), c.keepPlatform);
        ASSERT_EQ(qt.count(), int(c.expected.size()) + 1);
        EXPECT_EQ(qt.values()[0], std::string(program));
        EXPECT_EQ(std::vector<std::string>(qt.values() + 1, qt.values() + qt.count()), c.expected);
        EXPECT_EQ(qt.values()[qt.count()], nullptr);
    }
}

} // namespace
