#pragma once
// A renderer on the OpenGL layer under Xvfb, drawing with the copy
// materials or with its own, its SLM window opened at a place of the screen;
// helpers that make and show handles, read the SLM screen back and show the
// preview.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "externals/SLMRendererBGFX/materials/copy_materials.h"

#include "slm_renderer_bgfx.h"

#include <bgfx_gl/x11.h>

#include <algorithm>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The first byte of two RGB24 screens that differs, for a readable failure;
// "" when they are equal.
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected);

class RendererFixture : public DataHandleTest {
public:
    static constexpr int32_t kScreenX = 100, kScreenY = 50, kWidth = 400, kHeight = 300;

protected:
    enum class Materials { Copy, Own };

    RendererFixture() = default;
    explicit RendererFixture(Materials materials) : materials_(materials) {}

    void SetUp() override
    {
        DataHandleTest::SetUp();
        bgfx_gl::prepareX11();
        startRenderer();
    }
    // A new renderer in place of the one there is (only one can run at a
    // time), its SLM window open.
    void startRenderer()
    {
        renderer.reset();
        renderer = materials_ == Materials::Own ? std::make_unique<SLMRendererBGFX>()
                                                : std::make_unique<SLMRendererBGFX>(copyMaterials(counts));
        ASSERT_EQ(renderer->initialize(SLMRenderer3D::OpenGL, RendererAdapterInfo{}), SLMRenderer3D::Initialized);
        ASSERT_TRUE(renderer->open(kScreenX, kScreenY, kWidth, kHeight, kWidth, kHeight, true));
        // The render thread has taken the window's size.
        settle();
    }
    void TearDown() override
    {
        renderer.reset();
        DataHandleTest::TearDown();
    }

    // A handle from a copy of the caller's pixels (rows without gaps).
    SLMDataRef fromMemory(const void* pixels, int32_t width, int32_t height, SLMData::Format format,
                          uint32_t showFlags = 0, float phaseWrap = 0.0f)
    {
        SLMDataRef handle;
        const int32_t pitch = width * SLMData::formatBytesPerPixel(format);
        renderer->createDataHandle(handle, const_cast<void*>(pixels), width, height, format, pitch, showFlags,
                                   phaseWrap, 0, 0, SLMData::HandleOwnsPixels, 1, nullptr, nullptr);
        return handle;
    }

    // Shows on a canvas and waits (with a watchdog) for the answer.
    SLMData::ErrorCode show(const SLMDataRef& handle, int32_t canvas = 0)
    {
        auto answer = std::async(std::launch::async, [&] {
            SLMDataStateWaiter waiter(handle.get());
            return renderer->showDataHandle(canvas, waiter, handle->showFlags.load(), true);
        });
        if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            ADD_FAILURE() << "the show did not return";
        return answer.get();
    }

    // The SLM screen through the renderer's desktop capture, RGB24.
    std::vector<uint8_t> capture()
    {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
        GrabDataRequest request{pixels.data(), pixels.size(), GrabDataRequest::DesktopCapture, 0, SLMData::RGB24, 0, 0};
        EXPECT_TRUE(renderer->grabData(request));
        EXPECT_EQ(request.width, kWidth);
        EXPECT_EQ(request.height, kHeight);
        return pixels;
    }

    // Every canvas drawn again, on the screen.
    std::vector<uint8_t> repainted()
    {
        renderer->repaint(0);
        EXPECT_TRUE(renderer->presentSlmWindow(std::chrono::seconds(30)));
        return capture();
    }

    // Every command queued before has run, and the frames they asked for
    // have reached the screen.
    void settle()
    {
        // Canvas 127 never exists: the render thread answers when it takes the
        // show. A pass may take the first with the changes queued before it;
        // the second is taken by the next pass, after that frame.
        for (int each = 0; each < 2; ++each) {
            SLMDataRef probe = SLMDataBGFX::createForShader(1, 1, 1, 0, 0, 0);
            SLMDataStateWaiter waiter(probe.get());
            EXPECT_EQ(renderer->showDataHandle(127, waiter, false), SLMData::ErrorCanvasNotFound);
        }
    }

    // Shows a preview window at zoom 2, scrolled, on red, of canvas 0 and of
    // every canvas in each deferred mode: the SLM screen must stay `screen`.
    void expectThePreviewLeavesTheSlmScreen(const std::vector<uint8_t>& screen, std::initializer_list<int32_t> modes)
    {
        NativeWindow parent;
        ASSERT_TRUE(createNativeWindow(parent, NativeRect{700, 400, 300, 200}, true, nullptr));
        ASSERT_TRUE(renderer->createPreviewWindow(parent.handle, 0, 0, 300, 200));
        renderer->setPreviewRect(0, 0, 300, 200);
        for (int32_t mode : modes) {
            ASSERT_EQ(renderer->setDeferredMode(mode), mode);
            for (int8_t canvas : {int8_t(0), PreviewAllCanvases}) {
                PreviewSettings settings;
                settings.clearColor = 0xFF0000FF;
                settings.scale = 2.0f;
                settings.scrollX = 13;
                settings.scrollY = -7;
                settings.canvas = canvas;
                ASSERT_TRUE(renderer->setPreviewSettings(&settings));
                renderer->repaint(0);
                settle();
                EXPECT_EQ(firstDifference(capture(), screen), "") << "mode " << mode << ", canvas " << int(canvas);
            }
        }
        EXPECT_TRUE(renderer->destroyPreviewWindow());
        destroyNativeWindow(parent);
    }

    CopyMaterialCounts counts;
    std::unique_ptr<SLMRendererBGFX> renderer;

private:
    Materials materials_ = Materials::Copy;
};

inline std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected)
{
    for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
        if (got[i] != expected[i]) {
            const size_t pixel = i / 3;
            return "pixel " + std::to_string(pixel % RendererFixture::kWidth) + ", " +
                   std::to_string(pixel / RendererFixture::kWidth) + " channel " + std::to_string(i % 3) + ": " +
                   std::to_string(got[i]) + " instead of " + std::to_string(expected[i]);
        }
    return got.size() == expected.size() ? "" : "sizes differ";
}
