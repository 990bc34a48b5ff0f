/*
 * Formats and prints the benchmark's lines and reads the machine's load. The three print functions
 * format their printf-style arguments through formatted and pass the text to printLine, which
 * counts every line and flushes stdout so lines appear at once; printNotMeasured also bumps its
 * own counter. machineLoad joins getloadavg with the median of five /proc/stat looks at runnable
 * threads, and quietOrLoad and printConditions judge that load through aboveCores.
 */
#include "figure_line.h"

#include "quad_screen.h"

#include <bgfx/bgfx.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

unsigned notMeasured = 0;
unsigned printed = 0;

std::string formatted(const char* format, va_list arguments)
{
    va_list counting;
    // The first vsnprintf consumes its va_list, so the length is counted on a copy and the
    // original is kept for the real write.
    va_copy(counting, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    // A format error (negative length) and an empty result both give an empty string.
    if (length <= 0)
        return {};
    std::vector<char> text(size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return std::string(text.data(), size_t(length));
}

void printLine(const std::string& figure, const std::string& verdict)
{
    ++printed;
    std::printf("%s   [%s]\n", figure.c_str(), verdict.c_str());
    std::fflush(stdout);
}

// Threads running or ready to run on the whole machine now.
unsigned runningThreads()
{
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (line.rfind("procs_running ", 0) == 0)
            return unsigned(std::strtoul(line.c_str() + 14, nullptr, 10));
    }
    return 0;
}

} // namespace

std::string renderingLayerRenderer()
{
    const QuadScreen screen(64, 64, 60);
    if (!screen.ok())
        return {};
    // GL_RENDERER is ASCII in every driver we meet; other units are shown as '?'.
    std::string name;
    // adapterDescription is read as a NUL-terminated UTF-16 string, one code unit at a time.
    for (const char16_t* unit = bgfx::getCaps()->adapterDescription; *unit; ++unit)
        name += *unit < 0x80 ? char(*unit) : '?';
    return name;
}

bool MachineLoad::aboveCores() const
{
    // Either measure alone is enough: with 8 cores, a load average of 7.5 but 9 threads running
    // counts as above.
    return averages[0] > double(cores) || runningNow > cores;
}

MachineLoad machineLoad()
{
    MachineLoad load;
    load.cores = std::thread::hardware_concurrency();
    double averages[3] = {};
    if (::getloadavg(averages, 3) == 3)
        std::copy(std::begin(averages), std::end(averages), load.averages);
    // The median of a few looks: one look may meet a short burst.
    std::vector<unsigned> looks;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        looks.push_back(runningThreads());
    }
    std::sort(looks.begin(), looks.end());
    // Index 2 of the five sorted looks is the median. One is taken off for this thread, which is
    // itself running while it reads. Looks of {3,4,4,6,9} give 4, then 3. A median of 0 stays 0
    // instead of wrapping the unsigned value.
    load.runningNow = looks[looks.size() / 2] > 0 ? looks[looks.size() / 2] - 1 : 0;
    return load;
}

std::string quietOrLoad()
{
    const MachineLoad load = machineLoad();
    if (!load.aboveCores())
        return "quiet";
    // Longer text is cut at 127 characters by snprintf.
    char text[128];
    std::snprintf(text, sizeof text, "on a loaded machine (load average %.1f, %u other threads running, %u cores)",
                  load.averages[0], load.runningNow, load.cores);
    return text;
}

void printConditions(const std::string& renderer)
{
    const MachineLoad load = machineLoad();
    char loadText[64] = "unknown";
    // The averages stay at -1 unless getloadavg returned all three, and are then printed as
    // unknown.
    if (load.averages[0] >= 0)
        std::snprintf(loadText, sizeof loadText, "%.2f %.2f %.2f (1, 5, 15 min)", load.averages[0], load.averages[1],
                      load.averages[2]);
    std::printf("conditions: %u cores, load average %s, %u other threads running, OpenGL renderer %s%s\n", load.cores,
                loadText, load.runningNow,
                renderer.empty() ? "unknown (the rendering layer did not start)" : renderer.c_str(),
                load.aboveCores() ? "; the load is above the cores: this run's figures are not a quiet machine's" : "");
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
    ++notMeasured;
    va_list arguments;
    va_start(arguments, format);
    const std::string what = formatted(format, arguments);
    va_end(arguments);
    printLine(what, "missed: not measured");
}

unsigned notMeasuredLines()
{
    return notMeasured;
}

unsigned figureLines()
{
    return printed;
}
