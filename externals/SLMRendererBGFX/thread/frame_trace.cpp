#include "frame_trace.h"

#include <bgfx_gl/presents.h>

#include <cstdlib>
#include <locale>
#include <sstream>

namespace {

// "x,y x,y ..."; reading stops at the first word that is no point.
std::vector<std::pair<uint32_t, uint32_t>> pointsIn(const char* text)
{
    std::vector<std::pair<uint32_t, uint32_t>> points;
    std::istringstream words(text ? text : "");
    words.imbue(std::locale::classic());
    uint32_t x = 0, y = 0;
    char comma = 0;
    while (words >> x >> comma >> y && comma == ',')
        points.emplace_back(x, y);
    return points;
}

} // namespace

FrameTrace::FrameTrace()
{
    if (const char* path = std::getenv("PIXOLUNE_FRAME_TRACE")) {
        file_ = std::fopen(path, "w");
        points_ = pointsIn(std::getenv("PIXOLUNE_FRAME_TRACE_POINTS"));
        if (file_ && !points_.empty())
            bgfx_gl::sampleMainWindowAt(points_);
    }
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
    if (presents == presents_)
        return;
    presents_ = presents;
    for (const auto& [id, canvas] : canvases.canvases())
        if (const SLMDataRef& shown = canvas->currentHandle())
            std::fprintf(file_, "%d:%u%s ", id, shown->id(), canvas->currentShowWaits() ? "+" : "");
    const std::vector<uint32_t> colours = bgfx_gl::mainWindowSamples();
    if (!colours.empty())
        std::fputc('|', file_);
    for (size_t i = 0; i < colours.size() && i < points_.size(); ++i)
        std::fprintf(file_, " %u,%u=%06X", points_[i].first, points_[i].second, unsigned(colours[i]));
    std::fputc('\n', file_);
    std::fflush(file_);
}
