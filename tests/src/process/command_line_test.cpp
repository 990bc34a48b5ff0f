/*
 * Tests how parse_arguments turns an argv array into process_options, as a table of named cases
 * that each give the arguments and the fields expected back. Each case puts a program path in
 * front of its arguments and compares all six checked fields, so a case also shows which fields
 * stay at their defaults. A second table captures the log and compares every warning line against
 * the unknown options expected to draw one, in order. A last test leaves the path out, to show
 * that the first element is parsed as an argument too.
 */
#include "command_line.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The process_options fields each case checks, in the order expect() takes them.
struct Expected {
    uint16_t port;
    int32_t instance;
    std::wstring query;
    std::wstring selector;
    int32_t api;
    bool noGui;
};

// The defaults match a parse of no arguments, so a case names fields only up to the last one it
// changes; for example, expect(0, 0, L"", L"", 2) differs from the defaults only in the API.
Expected expect(uint16_t port = 0, int32_t instance = 0, std::wstring query = L"", std::wstring selector = L"",
                int32_t api = 0, bool noGui = false)
{
    return {port, instance, std::move(query), std::move(selector), api, noGui};
}

struct Case {
    const char* name;
    std::vector<const char*> arguments; // behind the program's path
    Expected expected;
};

TEST(ParseArguments, Table)
{
    // Worked numbers: 70000 is 65536 + 4464, so its low 16 bits give 4464. 99999999999 is expected
    // to be held to 2147483647 first, and the low 16 bits of that are 0xFFFF.
    const std::vector<Case> cases = {
        {"nothing", {}, expect()},
        {"a port", {"-port", "4464"}, expect(4464)},
        {"only the port's low 16 bits", {"-port", "70000"}, expect(4464)},
        {"low 16 bits of 0 are no port", {"-port", "65536"}, expect(0)},
        {"a port not above 0", {"-port", "-65535"}, expect(0)},
        {"a port that is no number", {"-port", "abc"}, expect(0)},
        {"digits up to the first other character", {"-port", "81x"}, expect(81)},
        {"a huge port held to 32 bits", {"-port", "99999999999"}, expect(0xFFFF)},
        {"an option as the last argument", {"-port"}, expect(0)},
        {"a value is compared in its turn", {"-port", "-instance", "3"}, expect(0, 3)},
        {"a negative instance", {"-instance", "-1", "-port", "5"}, expect(5, -1)},
        {"the later option wins", {"-port", "5", "-port", "6", "-slm", "a", "-slm", "b"}, expect(6, 0, L"b")},
        {"an empty value keeps the text", {"-slm", "name:tarvo", "-slm", "", "-gpu", "x", "-gpu", ""},
         expect(0, 0, L"name:tarvo", L"x")},
        {"UTF-8 texts", {"-slm", "name:\xc3\xa9", "-gpu", "name:\xe2\x82\xac"}, expect(0, 0, L"name:\u00e9", L"name:\u20ac")},
        {"invalid UTF-8 is kept visibly", {"-slm", "a\xff"}, expect(0, 0, L"a\uFFFD")},
        {"OpenGL", {"-gapi", "opengl"}, expect(0, 0, L"", L"", 2)},
        {"OpenGL ES", {"-gapi", "opengles"}, expect(0, 0, L"", L"", 3)},
        {"Direct3D 11 after OpenGL", {"-gapi", "opengl", "-gapi", "direct3d11"}, expect(0, 0, L"", L"", 0)},
        {"an unknown API changes nothing", {"-gapi", "opengl", "-gapi", "vulkan"}, expect(0, 0, L"", L"", 2)},
        {"names are case-sensitive", {"-gapi", "OpenGL", "-PORT", "5", "-NoGui", "x"}, expect()},
        {"no GUI", {"-nogui", "-port", "9"}, expect(9, 0, L"", L"", 0, true)},
        {"no GUI in the middle", {"-port", "9", "-nogui", "-slm", "name:nothing"},
         expect(9, 0, L"name:nothing", L"", 0, true)},
        {"no GUI as the last argument", {"-port", "9", "-slm", "name:nothing", "-nogui"},
         expect(9, 0, L"name:nothing", L"", 0, true)},
        {"an option with '=' is no option", {"-port=5", "x"}, expect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path stands first, as in the argv that main receives; it matches no option name, so
        // it changes no field.
        std::vector<const char*> argv{"/opt/pixolune/pixolune-process"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const process_options options = parse_arguments(int(argv.size()), argv.data());
        EXPECT_EQ(options.port, c.expected.port);
        EXPECT_EQ(options.instance, c.expected.instance);
        EXPECT_EQ(options.device_query, c.expected.query);
        EXPECT_EQ(options.adapter_selector, c.expected.selector);
        EXPECT_EQ(options.graphics_api, c.expected.api);
        EXPECT_EQ(options.no_gui, c.expected.noGui);
    }
}

TEST(ParseArguments, AnUnknownOptionIsIgnoredWithAWarning)
{
    // The arguments in warned are listed in the order their warnings must appear, and an empty
    // list means no warning at all.
    const struct {
        std::vector<const char*> arguments; // behind the program's path
        std::vector<const char*> warned;
    } cases[] = {
        {{"-port", "5", "-nogui", "-slm", "x", "-gpu", "y", "-gapi", "opengl", "-instance", "1"}, {}},
        {{"-port", "5", "-debug"}, {"-debug"}},
        {{"-Port", "5", "--port", "6", "-port=7"}, {"-Port", "--port", "-port=7"}},
        // The value of the option before it, and no option.
        {{"-slm", "-x", "-instance", "-1", "5", "name:tarvo"}, {}},
        {{"-nogui", "-x"}, {"-x"}},
        {{"-gapi", "opengl", "-"}, {"-"}},
    };
    captured_log log("command_line_test");
    for (const auto& c : cases) {
        // Restarting the capture keeps one case's warnings out of the next case's text.
        log.restart();
        std::vector<const char*> argv{"/opt/pixolune/pixolune-process"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        parse_arguments(int(argv.size()), argv.data());
        std::string expected;
        for (const char* option : c.warned)
            expected += std::string("[WRN] Unknown option \"") + option + "\" is ignored.\n";
        const std::string text = log.text();
        std::string warnings;
        // Only the lines starting with [WRN] are kept, each up to and including its newline, so
        // lines at other log levels do not affect the comparison.
        for (size_t at = text.find("[WRN]"); at != std::string::npos; at = text.find("[WRN]", at + 1))
            warnings += text.substr(at, text.find('\n', at) + 1 - at);
        // There is no SCOPED_TRACE here, so the argument count is printed to tell which case
        // failed.
        EXPECT_EQ(warnings, expected) << c.arguments.size();
    }
}

TEST(ParseArguments, TheProgramPathIsComparedToo)
{
    // The first element is "-port" rather than a path, and the expected port of 5 shows that
    // parse_arguments reads the first element as an argument as well.
    const char* argv[] = {"-port", "5"};
    EXPECT_EQ(parse_arguments(2, argv).port, 5);
}

} // namespace
