// The processor time of one frame of the SLM image, split into the SLM pass,
// the deferred pass and the present, beside one frame of a plain textured
// quad of the same size drawn through the same present path in the same run,
// and beside that quad drawn through an RGBA32F image as the two passes of
// such a frame are (the least the frame can cost).
// The renderer runs in this process, as in the display process, on its own
// materials: at the default deferred mode, a repaint with nothing changed
// beside such a frame, then at mode 0 (straight into the window) with the
// handles' gamma at 1.

#include "bench_support/figure_line.h"
#include "bench_support/processor_time.h"
#include "bench_support/quad_screen.h"

#include "SLMRendererBGFX/data/slm_data_state_waiter.h"
#include "SLMRendererBGFX/slm_renderer_bgfx.h"
#include "support/eventually.h"

#include <bgfx_gl/frame_stages.h>
#include <bgfx_gl/x11.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr uint16_t kWidth = 1920, kHeight = 1080;
constexpr uint32_t kRefreshRate = 60;
constexpr int kFrames = 60;

struct FrameCost {
    double total = 0.0; // processor seconds a frame, everything the process did
    bgfx_gl::FrameStageTimes stages;
};

// Processor time of the frames that `run` causes, with the stages measured.
template <typename Run> FrameCost measure(Run run)
{
    bgfx_gl::measureFrameStages(true);
    const double start = processorSeconds();
    run();
    const double spent = processorSeconds() - start;
    FrameCost cost{0.0, bgfx_gl::frameStageTimes()};
    bgfx_gl::measureFrameStages(false);
    const double frames = cost.stages.frames ? cost.stages.frames : 1;
    cost.total = spent / frames;
    cost.stages.offscreen /= frames;
    cost.stages.windows /= frames;
    cost.stages.present /= frames;
    return cost;
}

FrameCost quadFrame(bool throughFloatImage)
{
    QuadScreen screen(kWidth, kHeight, kRefreshRate, throughFloatImage);
    if (!screen.ok())
        return {};
    screen.pace(true);
    return measure([&] { screen.run(kFrames); });
}

SLMDataRef slmHandle(SLMRendererBGFX& renderer, uint8_t level)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, level);
    SLMDataRef handle;
    renderer.createDataHandle(handle, pixels.data(), kWidth, kHeight, SLMData::Grayscale8, kWidth, 0, 0.0f, 0, 0,
                              SLMData::HandleOwnsPixels, 1, nullptr, nullptr);
    if (handle && handle->waitForState(SLMData::ReadyToRender, 10000ms) != SLMData::NoError)
        handle.reset();
    return handle;
}

bool show(SLMRendererBGFX& renderer, const SLMDataRef& handle)
{
    SLMDataStateWaiter waiter(handle.get());
    return renderer.showDataHandle(0, waiter, 0, true) == SLMData::NoError;
}

// Shows of two handles of the SLM's size in turn, each for one frame: every
// frame draws the SLM pass anew.
bool showsInTurn(SLMRendererBGFX& renderer, const SLMDataRef (&handles)[2], FrameCost& cost)
{
    bool shown = show(renderer, handles[0]) && show(renderer, handles[1]);
    cost = measure([&] {
        for (int i = 0; i < kFrames && shown; ++i)
            shown = show(renderer, handles[i % 2]);
    });
    return shown;
}

// Repaints of every canvas with the shown handle and everything else as it
// was, each waited for (the renderer's own repaints every 100 ms count too).
bool repaints(SLMRendererBGFX& renderer, FrameCost& cost)
{
    bool drawn = true;
    cost = measure([&] {
        for (int i = 0; i < kFrames && drawn; ++i) {
            const uint32_t before = bgfx_gl::frameStageTimes().frames;
            renderer.repaint(0);
            drawn = eventually([&] { return bgfx_gl::frameStageTimes().frames != before; });
        }
    });
    return drawn;
}

// The costs measured in turn; `failure` says where the run stopped, so that
// those missing were not measured.
struct SlmFrames {
    std::optional<FrameCost> deferred, repaint, direct;
    std::string failure;
};

// A frame at the default deferred mode, a repaint with nothing changed, and
// a frame at mode 0.
SlmFrames slmFrames()
{
    SlmFrames frames;
    SLMRendererBGFX renderer;
    if (renderer.initialize(SLMRenderer3D::OpenGL, RendererAdapterInfo{}) != SLMRenderer3D::Initialized ||
        !renderer.open(0, 0, kWidth, kHeight, kWidth, kHeight, true)) {
        frames.failure = "the run stopped: the renderer did not start";
        return frames;
    }
    const SLMDataRef handles[2] = {slmHandle(renderer, 40), slmHandle(renderer, 200)};
    if (!handles[0] || !handles[1]) {
        frames.failure = "the run stopped: its handles were not ready to render within 10 s";
        return frames;
    }
    FrameCost cost;
    if (!showsInTurn(renderer, handles, cost)) {
        frames.failure = "the run stopped: a show of duration 1 failed";
        return frames;
    }
    frames.deferred = cost;
    if (!repaints(renderer, cost)) {
        frames.failure = "the run stopped: a repaint was not drawn within 10 s";
        return frames;
    }
    frames.repaint = cost;
    if (renderer.setDeferredMode(0) != 0 || !showsInTurn(renderer, handles, cost)) {
        frames.failure = "the run stopped: a show of duration 1 at mode 0 failed";
        return frames;
    }
    frames.direct = cost;
    return frames;
}

} // namespace

int main()
{
    printConditions(renderingLayerRenderer());
    bgfx_gl::prepareX11();
    const FrameCost quad = quadFrame(false);
    if (quad.stages.frames == 0) {
        for (const char* figure : {"one SLM frame", "the plain quad through an RGBA32F image", "repaint, nothing changed",
                                   "mode 0, gamma 1"})
            printNotMeasured("%s: the rendering layer did not start", figure);
        return 1;
    }
    const FrameCost floor = quadFrame(true);
    const SlmFrames frames = slmFrames();
    if (frames.deferred) {
        const FrameCost& slm = *frames.deferred;
        printAgainstTarget(slm.total / quad.total <= 2.8, "at most 2.8",
                           "one SLM frame:  %6.2f ms processor (SLM pass %5.2f, deferred pass %5.2f, present %5.2f)   "
                           "plain 1920x1080 textured quad: %6.2f ms (draw %5.2f, present %5.2f)   ratio %.2f",
                           1000 * slm.total, 1000 * slm.stages.offscreen, 1000 * slm.stages.windows,
                           1000 * slm.stages.present, 1000 * quad.total, 1000 * quad.stages.windows,
                           1000 * quad.stages.present, slm.total / quad.total);
    } else {
        printNotMeasured("one SLM frame: %s", frames.failure.c_str());
    }
    if (floor.stages.frames)
        printForInformation("the least an SLM frame at mode 32 costs, beside the ratio of one SLM frame above",
                            "the plain quad through an RGBA32F image and into the window: %6.2f ms (image %5.2f, "
                            "window %5.2f)   ratio %.2f of the plain quad",
                            1000 * floor.total, 1000 * floor.stages.offscreen, 1000 * floor.stages.windows,
                            floor.total / quad.total);
    else
        printNotMeasured("the plain quad through an RGBA32F image: the image could not be drawn");
    if (frames.repaint) {
        const FrameCost &slm = *frames.deferred, &repaint = *frames.repaint;
        printAgainstTarget(repaint.total / slm.total <= 0.6, "at most 0.6",
                           "repaint, nothing changed: %6.2f ms processor (SLM pass %5.2f, deferred pass %5.2f, "
                           "present %5.2f)   one SLM frame: %6.2f ms   ratio %.2f",
                           1000 * repaint.total, 1000 * repaint.stages.offscreen, 1000 * repaint.stages.windows,
                           1000 * repaint.stages.present, 1000 * slm.total, repaint.total / slm.total);
    } else {
        printNotMeasured("repaint, nothing changed: %s", frames.failure.c_str());
    }
    if (frames.direct) {
        const FrameCost& direct = *frames.direct;
        printAgainstTarget(direct.total / quad.total <= 1.5, "at most 1.5",
                           "mode 0, gamma 1: %6.2f ms processor (SLM pass %5.2f, present %5.2f)   "
                           "plain 1920x1080 textured quad: %6.2f ms   ratio %.2f",
                           1000 * direct.total, 1000 * direct.stages.windows, 1000 * direct.stages.present,
                           1000 * quad.total, direct.total / quad.total);
    } else {
        printNotMeasured("mode 0, gamma 1: %s", frames.failure.c_str());
    }
    // A run that could not measure a figure fails, as one that measured none does.
    return notMeasuredLines() == 0 ? 0 : 1;
}
