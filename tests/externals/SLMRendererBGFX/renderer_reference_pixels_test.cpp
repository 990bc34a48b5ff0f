// The whole renderer with the SLM and deferred materials: what reaches the
// SLM screen (the desktop capture) against the CPU reference of the
// materials' shaders, for placements, flips, transposition and gamma in the
// deferred modes 0, 32 and 160, and for canvases with gammas of their own.

#include "slm_shader_reference.h"

#include "data_handle_fixture.h"

#include "slm_material_key.h"
#include "slm_renderer_bgfx.h"

#include <bgfx_gl/x11.h>

#include <future>

namespace {

using namespace slm_reference;

constexpr int32_t kWidth = 400, kHeight = 300;

class RendererReferencePixelsTest : public DataHandleTest {
protected:
    void SetUp() override
    {
        DataHandleTest::SetUp();
        bgfx_gl::prepareX11();
        renderer = std::make_unique<SLMRendererBGFX>();
        ASSERT_EQ(renderer->initialize(SLMRenderer3D::OpenGL, RendererAdapterInfo{}), SLMRenderer3D::Initialized);
        ASSERT_TRUE(renderer->open(120, 40, kWidth, kHeight, kWidth, kHeight, true));
        settle();
    }
    void TearDown() override
    {
        renderer.reset();
        DataHandleTest::TearDown();
    }

    void settle()
    {
        SLMDataRef probe = SLMDataBGFX::createForShader(1, 1, 1, 0, 0, 0);
        SLMDataStateWaiter waiter(probe.get());
        EXPECT_EQ(renderer->showDataHandle(127, waiter, false), SLMData::ErrorCanvasNotFound);
    }

    SLMDataRef grey(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, uint32_t flags, float gamma)
    {
        SLMDataRef handle;
        renderer->createDataHandle(handle, const_cast<uint8_t*>(bytes.data()), width, height, SLMData::Grayscale8,
                                   width, flags, 0.0f, 0, 0, SLMData::HandleOwnsPixels, 1, nullptr, nullptr);
        handle->gamma.store(gamma);
        return handle;
    }

    SLMData::ErrorCode show(const SLMDataRef& handle, int32_t canvas)
    {
        auto answer = std::async(std::launch::async, [&] {
            SLMDataStateWaiter waiter(handle.get());
            return renderer->showDataHandle(canvas, waiter, handle->showFlags.load(), true);
        });
        if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            ADD_FAILURE() << "the show did not return";
        return answer.get();
    }

    // The SLM screen, one byte (red) per pixel.
    std::vector<uint8_t> screenReds()
    {
        std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
        GrabDataRequest request{rgb.data(), rgb.size(), GrabDataRequest::DesktopCapture, 0, SLMData::RGB24, 0, 0};
        EXPECT_TRUE(renderer->grabData(request));
        std::vector<uint8_t> reds(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < reds.size(); ++i)
            reds[i] = rgb[i * 3];
        return reds;
    }

    std::unique_ptr<SLMRendererBGFX> renderer;
};

// The grey level the materials show for data byte `value` on a canvas of that
// size, with the deferred pass (mode not 0) or without.
uint8_t referenceGrey(uint8_t value, float gamma, int32_t mode, float canvasWidth, float canvasHeight)
{
    const Image texel = Image::grey8(1, 1, {value});
    SlmUniforms uniforms;
    uniforms.data = &texel;
    uniforms.gamma = gamma;
    uniforms.width = canvasWidth;
    uniforms.height = canvasHeight;
    Fragment fragment;
    fragment.uv = {0.5f, 0.5f};
    if (mode == 0)
        return toUnorm8(slmFragment(FEAT_DATATEXTURE, uniforms, fragment)[0]);
    Vec4 sum = slmFragment(FEAT_DATATEXTURE | FEAT_DEFERRED, uniforms, fragment);
    if (mode < 32)
        for (float& each : sum)
            each = toHalf(each);
    const MaterialKey key = (mode & 0x80) ? 0x1 : 0x0;
    return toUnorm8(deferredFragment(key, DeferredCanvas{canvasWidth, canvasHeight, 0, gamma}, {}, sum, {0, 0})[0]);
}

std::vector<uint8_t> pattern(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bytes[size_t(y) * width + x] = uint8_t(x * 6 + y * 11);
    return bytes;
}

TEST_F(RendererReferencePixelsTest, PlacementsFlipsTranspositionAndGammaInEachMode)
{
    constexpr int32_t kDataWidth = 40, kDataHeight = 24;
    const std::vector<uint8_t> data = pattern(kDataWidth, kDataHeight);
    const struct {
        const char* name;
        uint32_t flags;
        float gamma;
        int tolerance;
    } cases[] = {
        {"centred", SLMData::PresentCentered, 1.0f, 0},
        {"flipped horizontally", SLMData::FlipHorizontal, 1.0f, 0},
        {"flipped vertically", SLMData::FlipVertical, 1.0f, 0},
        {"transposed", SLMData::TransposeData, 1.0f, 0},
        {"gamma", SLMData::PresentCentered, 2.2f, 1},
    };
    for (int32_t mode : {0, 32, 160}) {
        ASSERT_EQ(renderer->setDeferredMode(mode), mode);
        for (const auto& c : cases) {
            ASSERT_EQ(show(grey(data, kDataWidth, kDataHeight, c.flags, c.gamma), 0), SLMData::NoError) << c.name;
            settle();
            const std::vector<uint8_t> screen = screenReds();
            const bool transposed = c.flags & SLMData::TransposeData;
            const int32_t shownWidth = transposed ? kDataHeight : kDataWidth;
            const int32_t shownHeight = transposed ? kDataWidth : kDataHeight;
            const int32_t left = (kWidth - shownWidth) / 2, top = (kHeight - shownHeight) / 2;
            int worst = 0;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    const int32_t sx = x - left, sy = y - top;
                    uint8_t expected = 0;
                    if (sx >= 0 && sy >= 0 && sx < shownWidth && sy < shownHeight) {
                        int32_t u = transposed ? sy : sx, v = transposed ? sx : sy;
                        if (c.flags & SLMData::FlipHorizontal)
                            u = kDataWidth - 1 - u;
                        if (c.flags & SLMData::FlipVertical)
                            v = kDataHeight - 1 - v;
                        expected = referenceGrey(data[size_t(v) * kDataWidth + u], c.gamma, mode, kWidth, kHeight);
                    }
                    const int distance = wrappedDistance(screen[size_t(y) * kWidth + x], expected);
                    if (distance > worst) {
                        worst = distance;
                        ADD_FAILURE_AT(__FILE__, __LINE__)
                            << c.name << " in mode " << mode << " at " << x << ", " << y << ": "
                            << int(screen[size_t(y) * kWidth + x]) << " instead of " << int(expected);
                    }
                }
            EXPECT_LE(worst, c.tolerance) << c.name << " in mode " << mode;
        }
    }
}

TEST_F(RendererReferencePixelsTest, CanvasesWithTheirOwnGammas)
{
    const struct {
        const char* name;
        int columns;
        int rows;
    } layouts[] = {{"two canvases", 2, 1}, {"nine canvases", 3, 3}};
    const std::vector<uint8_t> data = pattern(8, 8);
    for (const auto& layout : layouts) {
        std::vector<SLMCanvasInfo> canvases;
        const int32_t cellWidth = kWidth / layout.columns, cellHeight = kHeight / layout.rows;
        for (int row = 0; row < layout.rows; ++row)
            for (int column = 0; column < layout.columns; ++column) {
                const auto id = int32_t(row * layout.columns + column);
                canvases.push_back(SLMCanvasInfo{id, column * cellWidth, row * cellHeight, cellWidth, cellHeight, 0});
            }
        // Canvas 0 exists; the others are added.
        ASSERT_TRUE(renderer->setCanvases(canvases.data(), int32_t(canvases.size()), true)) << layout.name;
        for (const SLMCanvasInfo& canvas : canvases) {
            const float gamma = 1.0f + 0.25f * float(canvas.id);
            ASSERT_EQ(show(grey(data, 8, 8, SLMData::PresentFitScreen, gamma), canvas.id), SLMData::NoError)
                << layout.name << " canvas " << canvas.id;
        }
        renderer->repaint(0);
        settle();
        const std::vector<uint8_t> screen = screenReds();
        for (const SLMCanvasInfo& canvas : canvases) {
            const float gamma = 1.0f + 0.25f * float(canvas.id);
            // The middle of each of the canvas's 8 x 8 data cells.
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    const int32_t x = canvas.x + (2 * u + 1) * canvas.width / 16;
                    const int32_t y = canvas.y + (2 * v + 1) * canvas.height / 16;
                    const uint8_t expected =
                        referenceGrey(data[size_t(v * 8 + u)], gamma, 32, float(canvas.width), float(canvas.height));
                    EXPECT_LE(wrappedDistance(screen[size_t(y) * kWidth + x], expected), 1)
                        << layout.name << " canvas " << canvas.id << " cell " << u << ", " << v << ": "
                        << int(screen[size_t(y) * kWidth + x]) << " instead of " << int(expected);
                }
        }
    }
}

} // namespace
