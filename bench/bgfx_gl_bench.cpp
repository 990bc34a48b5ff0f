// Frame rate and texture upload throughput of the rendering layer. Paced
// frames are held to the refresh period beside them, with a target; unpaced
// frames and uploads are for information (where the layer's time goes), an
// upload beside the fastest plain copy of the same bytes.

#include "bench_support/figure_line.h"
#include "bench_support/processor_time.h"
#include "bench_support/quad_screen.h"

#include <bgfx/bgfx.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr uint32_t kRefreshRate = 60;

void measureFrames(QuadScreen& screen, bool paced, int frames, const char* what)
{
    screen.pace(paced);
    const double cpuStart = processorSeconds();
    const double wall = screen.run(frames);
    const double cpu = processorSeconds() - cpuStart;
    const double frameMs = 1000 * wall / frames, periodMs = 1000.0 / kRefreshRate;
    if (!paced) {
        printForInformation("how fast the layer draws when nothing paces it; no target",
                            "%-34s %7.1f frames/s (%6.2f ms a frame, processor %3.0f%% of it)", what, frames / wall,
                            frameMs, 100 * cpu / wall);
        return;
    }
    // Pacing holds each frame to the refresh period, which bounds it from below.
    printAgainstTarget(frameMs <= 1.1 * periodMs, "at most 1.1 refresh periods a frame",
                       "%-34s %7.1f frames/s (%6.2f ms a frame, processor %3.0f%% of it)   refresh period at %u Hz: %.2f ms",
                       what, frames / wall, frameMs, 100 * cpu / wall, kRefreshRate, periodMs);
}

void measureUpload(QuadScreen& screen, bgfx::TextureFormat::Enum format, uint16_t width, uint16_t height, uint32_t bytesPerPixel,
                   const char* what)
{
    const size_t bytes = size_t(width) * height * bytesPerPixel;
    std::vector<uint8_t> source(bytes, 0x5A), copy(bytes);
    constexpr int kRounds = 10;

    screen.pace(false);
    // The fastest copy into memory already touched: no upload of the same
    // bytes can cost less, as an upload reads each of them at least once.
    std::memcpy(copy.data(), source.data(), bytes);
    double copySeconds = 0.0;
    for (int i = 0; i < kRounds; ++i) {
        source[size_t(i)] = uint8_t(i);
        const BenchClock::time_point start = BenchClock::now();
        std::memcpy(copy.data(), source.data(), bytes);
        const double each = seconds(BenchClock::now() - start);
        copySeconds = i == 0 ? each : std::min(copySeconds, each);
    }

    // Creation uploads at once; the frame that frees each texture is not timed.
    BenchClock::duration uploading{};
    for (int i = 0; i < kRounds; ++i) {
        const BenchClock::time_point start = BenchClock::now();
        const bgfx::TextureHandle texture = bgfx::createTexture2D(width, height, false, 1, format, 0x56A,
                                                                  bgfx::makeRef(source.data(), uint32_t(bytes)));
        uploading += BenchClock::now() - start;
        bgfx::destroy(texture);
        bgfx::frame();
    }
    const double uploadSeconds = seconds(uploading) / kRounds;
    const double megabytes = double(bytes) / (1 << 20);
    printForInformation("what an upload costs beside the least that copying its bytes costs; no target",
                        "upload %-27s %7.0f MiB/s (%6.2f ms each)   fastest memcpy of the same bytes: %7.0f MiB/s (%6.2f ms)",
                        what, megabytes / uploadSeconds, 1000 * uploadSeconds, megabytes / copySeconds,
                        1000 * copySeconds);
}

} // namespace

int main()
{
    printConditions(renderingLayerRenderer());
    QuadScreen screen(kWidth, kHeight, kRefreshRate);
    if (!screen.ok()) {
        for (const char* figure : {"1920x1080 textured quad, unpaced", "1920x1080 textured quad, paced",
                                   "upload 1920x1080 R8", "upload 3840x2160 R32F"})
            printNotMeasured("%s: the rendering layer did not start", figure);
        return 1;
    }
    measureFrames(screen, false, 60, "1920x1080 textured quad, unpaced:");
    measureFrames(screen, true, 30, "1920x1080 textured quad, paced:");
    measureUpload(screen, bgfx::TextureFormat::R8, 1920, 1080, 1, "1920x1080 R8:");
    measureUpload(screen, bgfx::TextureFormat::R32F, 3840, 2160, 4, "3840x2160 R32F:");
    return 0;
}
