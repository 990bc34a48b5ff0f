#include "frame_trace.h"

#include <bgfx_gl/presents.h>

#include <cstdlib>

FrameTrace::FrameTrace()
{
    if (const char* path = std::getenv("PIXOLUNE_FRAME_TRACE"))
        file_ = std::fopen(path, "w");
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
    std::fputc('\n', file_);
    std::fflush(file_);
}
