// Views: clears and rectangles as the screen shows them, the order views
// run in, the per-frame switch, and the pace of frame().

#include "gl_test_support.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <thread>

namespace {

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kGrey{0x33, 0x66, 0x99};

// Packs a colour into the 0xRRGGBBAA word that setViewClear takes, with alpha always opaque. For
// example, kGrey gives 0x33 << 24 | 0x66 << 16 | 0x99 << 8 | 0xFF = 0x336699FF, the same word the
// first test clears with.
uint32_t rgba(const Rgb& pixel)
{
    return uint32_t(pixel.r) << 24 | uint32_t(pixel.g) << 16 | uint32_t(pixel.b) << 8 | 0xFF;
}

using ViewTest = GlTest;

// Every window pixel must equal the clear colour exactly. touch(0) makes view 0 take part in the
// frame although nothing is drawn, so its clear runs.
TEST_F(ViewTest, ClearColourReachesTheScreenExactly)
{
    bgfx::setViewClear(0, BGFX_CLEAR_COLOR, 0x336699FF);
    bgfx::touch(0);
    bgfx::frame();
    for (const Rgb& pixel : grabWindow())
        ASSERT_EQ(pixel, kGrey);
}

// View 0 clears the whole window blue. View 1 has origin 10,5 and size 20x8, so it covers columns
// 10 to 29 and rows 5 to 12. Red must appear exactly there with y = 0 as the top row, and blue
// everywhere else.
TEST_F(ViewTest, ViewRectangleCountsRowsFromTheTop)
{
    bgfx::setViewClear(0, BGFX_CLEAR_COLOR, rgba(kBlue));
    bgfx::touch(0);
    bgfx::setViewRect(1, 10, 5, 20, 8);
    bgfx::setViewClear(1, BGFX_CLEAR_COLOR, rgba(kRed));
    bgfx::touch(1);
    bgfx::frame();
    // Indexed as y * kWidth + x, one row of kWidth pixels after another. The coordinates in the
    // failure message point at the first wrong pixel.
    const std::vector<Rgb> pixels = grabWindow();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 13;
            ASSERT_EQ(pixels[size_t(y * kWidth + x)], inside ? kRed : kBlue) << x << ", " << y;
        }
}

// The second frame sets a red clear but neither touches view 0 nor submits to it. The view
// therefore does not take part, and the window keeps the blue of the first frame.
TEST_F(ViewTest, UntouchedViewWithoutDrawsDoesNotClear)
{
    bgfx::setViewClear(0, BGFX_CLEAR_COLOR, rgba(kBlue));
    bgfx::touch(0);
    bgfx::frame();
    bgfx::setViewClear(0, BGFX_CLEAR_COLOR, rgba(kRed));
    bgfx::frame();
    EXPECT_EQ(windowPixel(3, 3), kBlue);
}

// Views 5, 2 and 9 draw the same rectangle, each in its own colour: the one
// with the highest id that takes part wins, and a view switched off for a
// frame loses that frame's draws.
TEST_F(ViewTest, ViewsRunInIdOrderAndSwitchOffPerFrame)
{
    const bgfx::ProgramHandle program = makeProgram(kQuadVertexShader, kColorFragmentShader);
    const bgfx::UniformHandle color = bgfx::createUniform("color", bgfx::UniformType::Vec4);
    // The views are submitted in the order 5, 2, 9, which differs from id order. So the colour
    // left at the centre shows the order in which the views ran, not the order of submission.
    const struct {
        bgfx::ViewId id;
        float color[4];
    } views[] = {{5, {0, 1, 0, 1}}, {2, {1, 0, 0, 1}}, {9, {0, 0, 1, 1}}};
    // With all three views on, 9 (blue) runs last. Without 9, view 5 (green) is last. With only 2
    // on, red shows. With none on, view 0's grey clear shows through.
    const struct {
        bool on5, on2, on9;
        Rgb expected;
    } cases[] = {
        {true, true, true, kBlue},
        {true, true, false, kGreen},
        {false, true, false, kRed},
        {false, false, false, kGrey},
    };
    for (const auto& each : cases) {
        // View 0 clears grey every frame, so a frame with every drawing view switched off still
        // has a known colour underneath.
        bgfx::setViewClear(0, BGFX_CLEAR_COLOR, rgba(kGrey));
        bgfx::touch(0);
        bgfx::setViewEnabled(5, each.on5);
        bgfx::setViewEnabled(2, each.on2);
        bgfx::setViewEnabled(9, each.on9);
        for (const auto& view : views) {
            // Projection, uniform and rectangle are set again for each view in each frame. Every
            // rectangle covers the whole window, so the centre pixel shows whichever enabled view
            // ran last.
            setPixelProjection(view.id, kWidth, kHeight);
            bgfx::setUniform(color, view.color);
            submitRect(view.id, program, 0, 0, kWidth, kHeight);
        }
        bgfx::frame();
        EXPECT_EQ(windowPixel(kWidth / 2, kHeight / 2), each.expected)
            << each.on5 << each.on2 << each.on9;
    }
    // The draws of a switched-off view do not come back with the next frame.
    for (bgfx::ViewId id : {2, 5, 9})
        bgfx::setViewEnabled(id, true);
    // This last frame submits nothing to views 2, 5 or 9. Grey at the centre therefore shows that
    // draws made while a view was off were dropped, not held over.
    bgfx::setViewClear(0, BGFX_CLEAR_COLOR, rgba(kGrey));
    bgfx::touch(0);
    bgfx::frame();
    EXPECT_EQ(windowPixel(kWidth / 2, kHeight / 2), kGrey);
    bgfx::destroy(color);
    bgfx::destroy(program);
}

TEST_F(ViewTest, DrawsOfOneViewRunInSubmissionOrder)
{
    const bgfx::ProgramHandle program = makeProgram(kQuadVertexShader, kColorFragmentShader);
    const bgfx::UniformHandle color = bgfx::createUniform("color", bgfx::UniformType::Vec4);
    // Sequential mode keeps view 0's draws in submission order. The half-width green rectangle,
    // submitted second, must therefore end up over the left half of the full red one.
    bgfx::setViewMode(0, bgfx::ViewMode::Sequential);
    setPixelProjection(0, kWidth, kHeight);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    bgfx::setUniform(color, red);
    submitRect(0, program, 0, 0, kWidth, kHeight);
    bgfx::setUniform(color, green);
    submitRect(0, program, 0, 0, kWidth / 2, kHeight);
    bgfx::frame();
    // At x = 5 the later green draw shows. At kWidth - 5 only the red draw reaches that pixel.
    EXPECT_EQ(windowPixel(5, 5), kGreen);
    EXPECT_EQ(windowPixel(kWidth - 5, 5), kRed);
    bgfx::destroy(color);
    bgfx::destroy(program);
}

// Destruction asked for on another thread waits for the render thread's
// frame: the texture still draws in the frame it was submitted to.
TEST_F(ViewTest, DestroyFromAnotherThreadTakesEffectAfterTheFrame)
{
    const uint8_t texel[3] = {0, 255, 0};
    // A 1x1 green RGB8 texture. bgfx::copy gives bgfx its own copy of the three bytes, so the
    // stack array may go out of scope.
    const bgfx::TextureHandle texture =
        bgfx::createTexture2D(1, 1, false, 1, bgfx::TextureFormat::RGB8, BGFX_SAMPLER_POINT, bgfx::copy(texel, 3));
    ASSERT_TRUE(bgfx::isValid(texture));
    const bgfx::ProgramHandle program = makeProgram(kQuadVertexShader, kTextureFragmentShader);
    const bgfx::UniformHandle sampler = bgfx::createUniform("tex", bgfx::UniformType::Sampler);
    setPixelProjection(0, kWidth, kHeight);
    bgfx::setTexture(0, sampler, texture);
    submitRect(0, program, 0, 0, kWidth, kHeight);
    // The destroy request is made on another thread and joined before frame(). The request is
    // therefore already queued when the frame that still samples the texture is rendered.
    std::thread([texture] { bgfx::destroy(texture); }).join();
    bgfx::frame();
    EXPECT_EQ(windowPixel(1, 1), kGreen);
    uint8_t readBack[3] = {};
    EXPECT_EQ(bgfx::readTexture(texture, readBack), 0u) << "the texture is gone after the frame";
    bgfx::destroy(sampler);
    bgfx::destroy(program);
}

// Processor time used by the whole process, across all its threads, in seconds.
// CLOCK_PROCESS_CPUTIME_ID counts time spent running, not time spent waiting, so it stays small
// while frame() blocks on vertical sync.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Reported, not asserted: 30 frames at 60 Hz take about half a second of
// wall time and little processor time.
TEST_F(ViewTest, VerticalSyncPacesFramesAtTheRefreshRate)
{
    // Vertical sync is turned on at the test's window size, so each frame() is expected to wait
    // for a display refresh.
    bgfx::reset(kWidth, kHeight, BGFX_RESET_VSYNC);
    bgfx::setViewClear(0, BGFX_CLEAR_COLOR, rgba(kGrey));
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    uint32_t last = 0;
    for (int i = 0; i < 30; ++i) {
        bgfx::touch(0);
        // frame() returns the frame number. The check below expects the thirtieth call to return
        // 30.
        last = bgfx::frame();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = cpuSeconds() - cpuStart;
    std::cout << "30 paced frames: " << wall << " s wall (30 refresh periods at 60 Hz: 0.5 s), " << cpu
              << " s processor time\n";
    // RecordProperty adds both timings to googletest's XML report, so they can be followed without
    // failing the run.
    RecordProperty("paced_wall_seconds", std::to_string(wall));
    RecordProperty("paced_cpu_seconds", std::to_string(cpu));
    EXPECT_EQ(last, 30u);
}

} // namespace
