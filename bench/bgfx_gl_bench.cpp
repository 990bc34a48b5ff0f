// Frame rate and texture upload throughput of the rendering layer, each
// printed beside a reference measured in the same run: the refresh period
// for frames, a plain memory copy of the same bytes for uploads. None has a
// target: they tell where the layer's time goes.

#include "bench_support/figure_line.h"
#include "bench_support/processor_time.h"
#include "bench_support/quad_screen.h"

#include <bgfx/bgfx.h>

#include <cstdio>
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
    printForInformation(paced ? "pacing aims at the refresh period beside it"
                              : "how fast the layer draws when nothing paces it",
                        "%-34s %7.1f frames/s (%6.2f ms a frame, processor %3.0f%% of it); refresh period at %u Hz: %.2f ms",
                        what, frames / wall, 1000 * wall / frames, 100 * cpu / wall, kRefreshRate, 1000.0 / kRefreshRate);
}

void measureUpload(QuadScreen& screen, bgfx::TextureFormat::Enum format, uint16_t width, uint16_t height, uint32_t bytesPerPixel,
                   const char* what)
{
    const size_t bytes = size_t(width) * height * bytesPerPixel;
    std::vector<uint8_t> source(bytes, 0x5A), copy(bytes);
    constexpr int kRounds = 10;

    screen.pace(false);
    BenchClock::time_point start = BenchClock::now();
    for (int i = 0; i < kRounds; ++i) {
        source[size_t(i)] = uint8_t(i);
        std::memcpy(copy.data(), source.data(), bytes);
    }
    const double copySeconds = seconds(BenchClock::now() - start) / kRounds;

    // Creation uploads at once; the frame that frees each texture is not timed.
    BenchClock::duration uploading{};
    for (int i = 0; i < kRounds; ++i) {
        start = BenchClock::now();
        const bgfx::TextureHandle texture = bgfx::createTexture2D(width, height, false, 1, format, 0x56A,
                                                                  bgfx::makeRef(source.data(), uint32_t(bytes)));
        uploading += BenchClock::now() - start;
        bgfx::destroy(texture);
        bgfx::frame();
    }
    const double uploadSeconds = seconds(uploading) / kRounds;
    const double megabytes = double(bytes) / (1 << 20);
    printForInformation("what an upload costs beside a copy of the same bytes",
                        "upload %-27s %7.0f MiB/s (%6.2f ms each); memcpy of the same bytes: %7.0f MiB/s (%6.2f ms)",
                        what, megabytes / uploadSeconds, 1000 * uploadSeconds, megabytes / copySeconds,
                        1000 * copySeconds);
}

} // namespace

int main()
{
    printConditions(renderingLayerRenderer());
    QuadScreen screen(kWidth, kHeight, kRefreshRate);
    if (!screen.ok()) {
        std::fprintf(stderr, "the rendering layer did not start\n");
        return 1;
    }
    measureFrames(screen, false, 60, "1920x1080 textured quad, unpaced:");
    measureFrames(screen, true, 30, "1920x1080 textured quad, paced:");
    measureUpload(screen, bgfx::TextureFormat::R8, 1920, 1080, 1, "1920x1080 R8:");
    measureUpload(screen, bgfx::TextureFormat::R32F, 3840, 2160, 4, "3840x2160 R32F:");
    return 0;
}
