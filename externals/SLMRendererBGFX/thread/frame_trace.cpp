/*
 * Parses the trace points and, on each present of the main window that `record` has not yet seen,
 * writes one line to the trace file listing the shown handles and the sampled colours. The
 * constructor opens the file and stores the current present count, which `record` compares
 * against.
 */
#include "frame_trace.h"

#include <bgfx_gl/presents.h>

#include <cstdlib>
#include <locale>
#include <sstream>

std::vector<std::pair<uint32_t, uint32_t>> frameTracePointsIn(const char* text)
{
    std::vector<std::pair<uint32_t, uint32_t>> points;
    std::istringstream words(text ? text : "");
    words.imbue(std::locale::classic());
    // Read as int, so that a negative coordinate or one beyond the range ends the reading.
    int x = 0, y = 0;
    char comma = 0;
    // A pair separated by anything other than a comma, e.g. "3;4", also ends the reading.
    while (words >> x >> comma >> y && comma == ',' && x >= 0 && y >= 0)
        points.emplace_back(uint32_t(x), uint32_t(y));
    return points;
}

FrameTrace::FrameTrace()
{
    if (const char* path = std::getenv("PIXOLUNE_FRAME_TRACE")) {
        file_ = std::fopen(path, "w");
        points_ = frameTracePointsIn(std::getenv("PIXOLUNE_FRAME_TRACE_POINTS"));
        if (file_ && !points_.empty())
            bgfx_gl::sampleMainWindowAt(points_);
    }
    // Stored even without a file, so the first line is written only after a present that follows
    // construction.
    presents_ = bgfx_gl::mainWindowPresents();
}

FrameTrace::~FrameTrace()
{
    if (file_)
        std::fclose(file_);
}

void FrameTrace::record(const SLMCanvasMap& canvases)
{
    if (!file_)
        return;
    const uint64_t presents = bgfx_gl::mainWindowPresents();
    // Several calls between two presents write a single line.
    if (presents == presents_)
        return;
    presents_ = presents;
    for (const auto& [id, canvas] : canvases.canvases())
        if (const SLMDataRef& shown = canvas->currentHandle())
            std::fprintf(file_, "%d:%u%s ", id, shown->id(), canvas->currentShowWaits() ? "+" : "");
    const std::vector<uint32_t> colours = bgfx_gl::mainWindowSamples();
    if (!colours.empty())
        std::fputc('|', file_);
    // Bounded by both lists, so unmatched samples or points print nothing.
    for (size_t i = 0; i < colours.size() && i < points_.size(); ++i)
        std::fprintf(file_, " %u,%u=%06X", points_[i].first, points_[i].second, unsigned(colours[i]));
    std::fputc('\n', file_);
    std::fflush(file_);
}
