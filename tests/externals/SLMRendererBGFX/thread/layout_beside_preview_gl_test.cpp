// The render thread on OpenGL under Xvfb with the renderer's own passes and
// materials, an SLM window large enough for an offscreen image, and a
// preview window: a layout that replaces a grey picture filling the window
// by one empty canvas, with the preview's rectangle changed beside it, leaves
// the SLM window as a fresh render thread given the layout draws it (black),
// whether the pass of the preview change also takes the layout or comes
// after the layout's own pass, which draws nothing. The deferred pass lays
// the offscreen image out in the canvases' rectangles as they are now, so a
// pass that skipped the canvases would show the old grey in the new canvas;
// so would it where the new canvas lies just where the grey one lay, though
// the rectangles did not change. Nothing repaints here: the screen keeps
// what the last pass left.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "opengl_init.h"
#include "render_thread_settle.h"
#include "support/gate.h"

#include "loading/data_handle_creation.h"
#include "materials/sprite_frame_materials.h"
#include "platform/desktop_capture.h"
#include "thread/frame_passes.h"

#include <bgfx_gl/x11.h>

#include <functional>
#include <future>
#include <string>

namespace {

constexpr int32_t kWidth = 400, kHeight = 300;
const SLMCanvasInfo kEmptyCanvas{1, 100, 100, 200, 100, 0};
const SLMCanvasInfo kEmptyCanvasInTheGreysPlace{1, 0, 0, kWidth, kHeight, 0};

// The renderer's own passes, whose canvas pass a test can hold at its start,
// so that the commands it queues meanwhile are taken together by the next pass.
class HeldPasses : public RenderPasses {
public:
    HeldPasses(SLMThreadRender& thread, const FrameMaterials& materials) : passes_(thread, materials, nullptr) {}

    Gate gate;

    void started() override { passes_.started(); }
    bool updateDeferredTarget(int32_t width, int32_t height) override
    {
        return passes_.updateDeferredTarget(width, height);
    }
    void updatePreviewSprite() override { passes_.updatePreviewSprite(); }
    void renderDataHandles(bool offscreen, bool& continuous) override
    {
        gate.pass();
        passes_.renderDataHandles(offscreen, continuous);
    }
    bool canvasesOutdated() const override { return passes_.canvasesOutdated(); }
    bool drawSlmWindow() override { return passes_.drawSlmWindow(); }
    void drawPreview(bool offscreen) override { passes_.drawPreview(offscreen); }
    bool readBack(GrabDataRequest& request) override { return passes_.readBack(request); }

private:
    FramePasses passes_;
};

class LayoutBesidePreviewTest : public DataHandleTest {
protected:
    void SetUp() override
    {
        DataHandleTest::SetUp();
        bgfx_gl::prepareX11();
        ASSERT_TRUE(createNativeWindow(slmWindow, NativeRect{0, 0, kWidth, kHeight}, true, nullptr));
        ASSERT_TRUE(createNativeWindow(previewParent, NativeRect{700, 0, 400, 300}, true, nullptr));
    }
    void TearDown() override
    {
        thread.reset();
        destroyNativeWindow(previewParent);
        destroyNativeWindow(slmWindow);
        DataHandleTest::TearDown();
    }

    // A new render thread on the SLM window, which it shows at its size.
    void start()
    {
        thread.reset();
        thread = std::make_unique<SLMThreadRender>(materials.factory, [this](SLMThreadRender& owner) {
            auto made = std::make_unique<HeldPasses>(owner, materials);
            passes = made.get();
            return made;
        });
        thread->setInitialization(openGLOn(slmWindow, kWidth, kHeight), SLMRenderer3D::OpenGL);
        thread->start(quorvel::threadex::normal, "render");
        ASSERT_EQ(thread->waitForInitResult(std::chrono::seconds(30)), SLMThreadRender::InitDone);
        thread->slmWindowShown.store(1);
        thread->setSlmWindowSize(kWidth, kHeight);
        ASSERT_TRUE(bgfx::isValid(thread->offscreen.frameBuffer));
    }

    // A grey pattern filling canvas 0, shown and answered.
    void showGrey()
    {
        const std::vector<uint8_t> grey(size_t(kWidth) * kHeight, 200);
        SLMDataRef handle;
        createMemoryDataHandle(TextureSupport{}, handle, const_cast<uint8_t*>(grey.data()), kWidth, kHeight,
                               SLMData::Grayscale8, kWidth, 0, 1.0f, 0, 1, 1, 10, nullptr, nullptr);
        ASSERT_NE(handle->state.load(), SLMData::Error);
        handle->canvas.store(0);
        SLMDataStateWaiter waiter(handle.get());
        std::future<SLMData::ErrorCode> answer = waiter.promise.get_future();
        thread->queueCommand(RenderCommand{&waiter, RenderCommand::ShowDataHandle});
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        ASSERT_EQ(answer.get(), SLMData::NoError);
        handle.reset();
    }

    void openPreview()
    {
        ASSERT_TRUE(thread->createPreviewWindow(previewParent.handle, 0, 0, 300, 200));
        thread->setPreviewRect(0, 0, 300, 200);
        ASSERT_TRUE(settle(*thread));
    }

    // The SLM window as the screen shows it, RGB.
    static std::vector<uint8_t> screen()
    {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
        EXPECT_TRUE(captureDesktop(0, 0, kWidth, kHeight, false, pixels.data()));
        return pixels;
    }

    // What a fresh render thread given only the layout draws at its first pass.
    std::vector<uint8_t> freshScreen(const SLMCanvasInfo& layout)
    {
        start();
        EXPECT_TRUE(thread->setCanvases(&layout, 1, true));
        thread->queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
        EXPECT_TRUE(settle(*thread));
        return screen();
    }

    const FrameMaterials materials = spriteFrameMaterials();
    NativeWindow slmWindow, previewParent;
    std::unique_ptr<SLMThreadRender> thread;
    HeldPasses* passes = nullptr;
};

// Where two screens differ, with the count, for a readable failure; "" when equal.
std::string difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected)
{
    size_t count = 0, first = 0;
    for (size_t pixel = 0; pixel < got.size() / 3; ++pixel)
        if (!std::equal(&got[pixel * 3], &got[pixel * 3 + 3], &expected[pixel * 3]) && count++ == 0)
            first = pixel;
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels differ, the first at " + std::to_string(first % kWidth) + ", " +
           std::to_string(first / kWidth) + ": " + std::to_string(got[first * 3]) + " instead of " +
           std::to_string(expected[first * 3]);
}

TEST_F(LayoutBesidePreviewTest, TheSlmWindowShowsTheLayoutAsAFreshThreadDrawsIt)
{
    const struct {
        const char* what;
        std::function<void(SLMThreadRender&, HeldPasses&, const SLMCanvasInfo&)> change;
    } cases[] = {
        {"the layout's pass, then the preview's",
         [](SLMThreadRender& thread, HeldPasses&, const SLMCanvasInfo& layout) {
             ASSERT_TRUE(thread.setCanvases(&layout, 1, true));
             thread.setPreviewRect(0, 0, 320, 210);
         }},
        {"one pass for both",
         [](SLMThreadRender& thread, HeldPasses& passes, const SLMCanvasInfo& layout) {
             passes.gate.close();
             thread.queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
             ASSERT_TRUE(passes.gate.waitForArrival());
             // In the order a client's preview message and layout message
             // queue them; setCanvases itself would wait for the held thread.
             thread.setPreviewRect(0, 0, 320, 210);
             std::vector<int32_t> added;
             ASSERT_TRUE(thread.canvases.queueOperations(&layout, 1, true, added));
             thread.queueCommand(RenderCommand{nullptr, RenderCommand::CanvasesChanged});
             passes.gate.open();
         }},
    };
    for (const SLMCanvasInfo& layout : {kEmptyCanvas, kEmptyCanvasInTheGreysPlace}) {
        SCOPED_TRACE("the empty canvas at " + std::to_string(layout.x) + ", " + std::to_string(layout.y));
        const std::vector<uint8_t> fresh = freshScreen(layout);
        // Inside the empty canvas and beside it.
        ASSERT_EQ(fresh[(150 * size_t(kWidth) + 150) * 3], 0);
        ASSERT_EQ(fresh[(150 * size_t(kWidth) + 50) * 3], 0);
        for (const auto& each : cases) {
            SCOPED_TRACE(each.what);
            start();
            showGrey();
            openPreview();
            ASSERT_NE(difference(screen(), fresh), "") << "the grey picture shows";
            each.change(*thread, *passes, layout);
            ASSERT_TRUE(settle(*thread));
            EXPECT_EQ(difference(screen(), fresh), "");
        }
    }
}

} // namespace
