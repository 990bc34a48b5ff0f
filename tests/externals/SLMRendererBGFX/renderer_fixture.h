#pragma once
// A renderer on the OpenGL layer under Xvfb, drawing with the copy
// materials, its SLM window opened at a place of the screen; helpers that
// make and show handles and read the SLM screen back.

#include "copy_materials.h"
#include "data_handle_fixture.h"

#include "slm_renderer_bgfx.h"

#include <bgfx_gl/x11.h>

#include <future>
#include <memory>
#include <vector>

class RendererFixture : public DataHandleTest {
public:
    static constexpr int32_t kScreenX = 100, kScreenY = 50, kWidth = 400, kHeight = 300;

protected:
    void SetUp() override
    {
        DataHandleTest::SetUp();
        bgfx_gl::prepareX11();
        renderer = std::make_unique<SLMRendererBGFX>(copyMaterials(counts));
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
                          uint32_t showFlags = 0)
    {
        SLMDataRef handle;
        const int32_t pitch = width * SLMData::formatBytesPerPixel(format);
        renderer->createDataHandle(handle, const_cast<void*>(pixels), width, height, format, pitch, showFlags, 0.0f,
                                   0, 0, SLMData::HandleOwnsPixels, 1, nullptr, nullptr);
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

    // Every command queued before has run, and the frames they asked for
    // have reached the screen.
    void settle()
    {
        SLMDataRef probe = SLMDataBGFX::createForShader(1, 1, 1, 0, 0, 0);
        SLMDataStateWaiter waiter(probe.get());
        // Canvas 127 never exists: the render thread answers when it takes the show.
        EXPECT_EQ(renderer->showDataHandle(127, waiter, false), SLMData::ErrorCanvasNotFound);
    }

    CopyMaterialCounts counts;
    std::unique_ptr<SLMRendererBGFX> renderer;
};
