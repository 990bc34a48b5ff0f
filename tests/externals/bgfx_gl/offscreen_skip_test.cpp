// Views into an offscreen target that would leave it as it is are not run
// again; every change runs them, and what the target shows afterwards is
// what running every view would have made.

#include "gl_test_support.h"

#include <bgfx_gl/frame_stages.h>

#include <functional>

namespace {

constexpr uint16_t kSide = 8;
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF;

class OffscreenSkipTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        target = bgfx::createFrameBuffer(kSide, kSide, bgfx::TextureFormat::RGBA8, 0x56A);
        ASSERT_TRUE(bgfx::isValid(target));
        colorProgram = makeProgram(kQuadVertexShader, kColorFragmentShader);
        textureProgram = makeProgram(kQuadVertexShader, kTextureFragmentShader);
        color = bgfx::createUniform("color", bgfx::UniformType::Vec4);
        sampler = bgfx::createUniform("tex", bgfx::UniformType::Sampler);
    }

    // A view over the target (or a part of it) cleared to `rgba`.
    void clearedView(bgfx::ViewId view, uint32_t rgba, uint16_t x = 0, uint16_t y = 0, uint16_t side = kSide,
                     bgfx::FrameBufferHandle into = BGFX_INVALID_HANDLE)
    {
        bgfx::setViewFrameBuffer(view, bgfx::isValid(into) ? into : target);
        bgfx::setViewRect(view, x, y, side, side);
        bgfx::setViewClear(view, BGFX_CLEAR_COLOR, rgba);
        setPixelProjection(view, side, side);
        bgfx::touch(view);
    }

    void colouredRect(bgfx::ViewId view, const float (&rgba)[4], float x, float y, float width, float height)
    {
        bgfx::setUniform(color, rgba);
        submitRect(view, colorProgram, x, y, width, height);
    }

    // Runs a frame recorded by `record` and reads the target back (RGBA
    // bytes, top row first); `skipped` gets the views not run again.
    std::vector<uint32_t> frame(const std::function<void()>& record, uint32_t& skipped,
                                bgfx::FrameBufferHandle from = BGFX_INVALID_HANDLE)
    {
        bgfx_gl::measureFrameStages(true);
        record();
        std::vector<uint8_t> bytes(size_t(kSide) * kSide * 4);
        const uint32_t ready = bgfx::readTexture(bgfx::getTexture(bgfx::isValid(from) ? from : target), bytes.data());
        EXPECT_EQ(bgfx::frame(), ready);
        skipped = bgfx_gl::frameStageTimes().skippedViews;
        bgfx_gl::measureFrameStages(false);
        std::vector<uint32_t> pixels;
        for (size_t i = 0; i < bytes.size(); i += 4)
            pixels.push_back(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 |
                             bytes[i + 3]);
        return pixels;
    }

    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y * kSide + x)]; }

    bgfx::FrameBufferHandle target BGFX_INVALID_HANDLE;
    bgfx::ProgramHandle colorProgram BGFX_INVALID_HANDLE, textureProgram BGFX_INVALID_HANDLE;
    bgfx::UniformHandle color BGFX_INVALID_HANDLE, sampler BGFX_INVALID_HANDLE;
};

TEST_F(OffscreenSkipTest, UnchangedViewsAreNotRunAgainAndTheImageStays)
{
    const float blue[4] = {0, 0, 1, 1};
    const auto record = [&] {
        clearedView(1, kRed);
        colouredRect(1, blue, 0, 0, 4, kSide);
        clearedView(2, kGreen, 6, 6, 2);
    };
    uint32_t skipped = 0;
    const std::vector<uint32_t> first = frame(record, skipped);
    EXPECT_EQ(skipped, 0u);
    EXPECT_EQ(at(first, 1, 1), kBlue);
    EXPECT_EQ(at(first, 5, 1), kRed);
    EXPECT_EQ(at(first, 7, 7), kGreen);
    EXPECT_EQ(frame(record, skipped), first);
    EXPECT_EQ(skipped, 2u);
}

// The second view moves: the first runs again and covers where it was.
TEST_F(OffscreenSkipTest, AViewThatMovedLeavesNoOldPixels)
{
    uint32_t skipped = 0;
    frame([&] { clearedView(1, kRed); clearedView(2, kGreen, 0, 0, 4); }, skipped);
    const std::vector<uint32_t> moved = frame([&] { clearedView(1, kRed); clearedView(2, kGreen, 4, 4, 4); }, skipped);
    EXPECT_EQ(skipped, 0u);
    EXPECT_EQ(at(moved, 1, 1), kRed);
    EXPECT_EQ(at(moved, 5, 5), kGreen);
}

// Each case draws a frame, then the same frame with one change, which must
// show: nothing of the first frame is skipped.
TEST_F(OffscreenSkipTest, EveryChangeRunsTheViewsAgain)
{
    std::vector<uint8_t> greenTexel = {0, 255, 0, 255}, blueTexel = {0, 0, 255, 255};
    bgfx::TextureHandle texture =
        bgfx::createTexture2D(1, 1, false, 1, bgfx::TextureFormat::RGBA8, 0x56A, bgfx::copy(greenTexel.data(), 4));
    const float blue[4] = {0, 0, 1, 1}, green[4] = {0, 1, 0, 1};
    const struct {
        const char* what;
        std::function<void(bool)> record; // the frame without and with the change
        std::function<void()> change;     // between the frames, besides
        uint32_t changed;                 // pixel (1, 1) after the change
    } cases[] = {
        {"a uniform", [&](bool after) {
             clearedView(1, kRed);
             colouredRect(1, after ? green : blue, 0, 0, 4, 4);
         },
         nullptr, kGreen},
        {"the clear of an empty view", [&](bool after) { clearedView(1, after ? kBlue : kRed); }, nullptr, kBlue},
        {"the clear of a view whose draws leave a gap",
         [&](bool after) {
             clearedView(1, kGreen);
             clearedView(2, kRed);
             if (!after)
                 bgfx::setViewClear(2, BGFX_CLEAR_NONE);
             colouredRect(2, blue, 4, 0, 4, 4);
         },
         nullptr, kRed},
        {"the vertices", [&](bool after) {
             clearedView(1, kRed);
             colouredRect(1, blue, after ? 0 : 4, 0, 4, 4);
         },
         nullptr, kBlue},
        {"the projection",
         [&](bool after) {
             clearedView(1, kRed);
             setPixelProjection(1, kSide, kSide, after ? 0.0f : 4.0f);
             colouredRect(1, blue, 0, 0, 4, 4);
         },
         nullptr, kBlue},
        {"a texture's content under the same handle",
         [&](bool) {
             clearedView(1, kRed);
             bgfx::setTexture(0, sampler, texture);
             submitRect(1, textureProgram, 0, 0, 4, 4);
         },
         [&] {
             const uint16_t before = texture.idx;
             bgfx::destroy(texture);
             bgfx::frame();
             texture = bgfx::createTexture2D(1, 1, false, 1, bgfx::TextureFormat::RGBA8, 0x56A,
                                             bgfx::copy(blueTexel.data(), 4));
             ASSERT_EQ(texture.idx, before);
         },
         kBlue},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        uint32_t skipped = 0;
        frame([&] { each.record(false); }, skipped);
        if (each.change)
            each.change();
        const std::vector<uint32_t> after = frame([&] { each.record(true); }, skipped);
        EXPECT_EQ(skipped, 0u);
        EXPECT_EQ(at(after, 1, 1), each.changed);
    }
    bgfx::destroy(texture);
}

// A view that samples a target drawn earlier in the frame runs whenever that
// target is drawn, although what it reads had not changed when the frame began.
TEST_F(OffscreenSkipTest, AViewReadingATargetDrawnInTheFrameRuns)
{
    const bgfx::FrameBufferHandle second = bgfx::createFrameBuffer(kSide, kSide, bgfx::TextureFormat::RGBA8, 0x56A);
    const auto record = [&](uint32_t first) {
        clearedView(1, first);
        clearedView(2, kRed, 0, 0, kSide, second);
        bgfx::setTexture(0, sampler, bgfx::getTexture(target));
        submitRect(2, textureProgram, 0, 0, kSide, kSide);
    };
    uint32_t skipped = 0;
    for (uint32_t first : {kGreen, kGreen, kBlue})
        EXPECT_EQ(at(frame([&] { record(first); }, skipped, second), 1, 1), first);
    bgfx::destroy(second);
}

// A blit into the target's texture changes what it holds: its views run again.
TEST_F(OffscreenSkipTest, ABlitIntoTheTargetMakesItsViewsRunAgain)
{
    std::vector<uint8_t> greenTexels(4 * 4, 0);
    for (size_t i = 1; i < greenTexels.size(); i += 4)
        greenTexels[i] = greenTexels[i + 2] = 255;
    const bgfx::TextureHandle green =
        bgfx::createTexture2D(2, 2, false, 1, bgfx::TextureFormat::RGBA8, 0x56A, bgfx::copy(greenTexels.data(), 16));
    uint32_t skipped = 0;
    frame([&] { clearedView(1, kRed); }, skipped);
    bgfx::blit(0, bgfx::getTexture(target), 0, 0, green);
    frame([] {}, skipped);
    const std::vector<uint32_t> after = frame([&] { clearedView(1, kRed); }, skipped);
    EXPECT_EQ(skipped, 0u);
    EXPECT_EQ(at(after, 0, 0), kRed);
    bgfx::destroy(green);
}

} // namespace
