#include "figure_line.h"

#include "quad_screen.h"

#include <bgfx/bgfx.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

std::string formatted(const char* format, va_list arguments)
{
    va_list counting;
    va_copy(counting, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length <= 0)
        return {};
    std::vector<char> text(size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return std::string(text.data(), size_t(length));
}

void printLine(const std::string& figure, const std::string& verdict)
{
    std::printf("%s   [%s]\n", figure.c_str(), verdict.c_str());
    std::fflush(stdout);
}

} // namespace

std::string renderingLayerRenderer()
{
    const QuadScreen screen(64, 64, 60);
    if (!screen.ok())
        return {};
    // GL_RENDERER is ASCII in every driver we meet; other units are shown as '?'.
    std::string name;
    for (const char16_t* unit = bgfx::getCaps()->adapterDescription; *unit; ++unit)
        name += *unit < 0x80 ? char(*unit) : '?';
    return name;
}

void printConditions(const std::string& renderer)
{
    double load[3] = {};
    const bool loadKnown = ::getloadavg(load, 3) == 3;
    char loadText[64] = "unknown";
    if (loadKnown)
        std::snprintf(loadText, sizeof loadText, "%.2f %.2f %.2f (1, 5, 15 min)", load[0], load[1], load[2]);
    std::printf("conditions: %u cores, load average %s, OpenGL renderer %s\n", std::thread::hardware_concurrency(),
                loadText, renderer.empty() ? "unknown (the rendering layer did not start)" : renderer.c_str());
    std::fflush(stdout);
}

void printAgainstTarget(bool met, const std::string& target, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string figure = formatted(format, arguments);
    va_end(arguments);
    printLine(figure + "   target: " + target, met ? "met" : "missed");
}

void printForInformation(const std::string& why, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string figure = formatted(format, arguments);
    va_end(arguments);
    printLine(figure, "for information: " + why);
}

void printNotMeasured(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string what = formatted(format, arguments);
    va_end(arguments);
    printLine(what, "missed: not measured");
}
