// The preview window under Xvfb, drawn through the recording layer: refused
// rectangles, frame buffers made on the window and kept or replaced, the
// passes that draw it, visibility, and destruction with the frame buffer
// gone before the window.

#include "render_thread_fixture.h"

#include <bgfx_gl/x11.h>

#include <X11/Xlib.h>

namespace {

using ViewSet = std::set<bgfx::ViewId>;
constexpr bgfx::ViewId canvas0View = SLMCanvasMap::Canvas0View;

class PreviewTest : public RenderThreadTest {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        bgfx_gl::prepareX11();
        ASSERT_TRUE(createNativeWindow(parent, NativeRect{0, 0, 800, 600}, true, nullptr));
        ASSERT_TRUE(start(640, 480, true));
        ASSERT_TRUE(openSlmWindow(640, 480));
    }
    void TearDown() override
    {
        RenderThreadTest::TearDown();
        destroyNativeWindow(parent);
    }

    // A preview of that size at (x, y), its rectangle taken by the render thread.
    bool openPreview(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        return thread->createPreviewWindow(parent.handle, x, y, width, height) && place(x, y, width, height);
    }
    bool place(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        return thread->setPreviewRect(x, y, width, height) && settle();
    }

    // The swap chains made so far, oldest first.
    static std::vector<recording_layer::FrameBuffer> swapChains()
    {
        std::vector<recording_layer::FrameBuffer> found;
        for (const auto& each : recording_layer::frameBuffers())
            if (each.window)
                found.push_back(each);
        return found;
    }

    // The views drawn by the frame of one command.
    ViewSet drawnBy(int32_t type)
    {
        const size_t mark = recording_layer::frameCount();
        thread->queueCommand(command(type));
        if (!settle())
            return {99};
        const auto frames = framesSince(mark);
        return frames.size() == 1 ? frames[0] : ViewSet{99};
    }

    NativeWindow parent;
};

TEST_F(PreviewTest, RefusedRectangles)
{
    const NativeRect cases[] = {{0, 0, 7, 300}, {0, 0, 400, 7}, {-1, 0, 400, 300}, {0, -1, 400, 300}};
    for (const NativeRect& each : cases) {
        EXPECT_FALSE(thread->createPreviewWindow(parent.handle, each.x, each.y, each.width, each.height))
            << each.x << " " << each.y << " " << each.width << " " << each.height;
        std::lock_guard<std::mutex> lock(thread->preview.windowMutex);
        EXPECT_EQ(thread->preview.window.handle, nullptr);
    }
    // No window to destroy, show or hide.
    EXPECT_FALSE(thread->destroyPreviewWindow());
    EXPECT_FALSE(thread->setPreviewVisible(false));
}

TEST_F(PreviewTest, AFrameBufferOnTheWindowKeptWhileTheSizeIsKept)
{
    ASSERT_TRUE(openPreview(10, 10, 400, 300));
    auto chains = swapChains();
    ASSERT_EQ(chains.size(), 1u);
    {
        std::lock_guard<std::mutex> lock(thread->preview.windowMutex);
        EXPECT_EQ(chains[0].window, thread->preview.window.handle);
    }
    EXPECT_EQ((std::vector<int>{chains[0].width, chains[0].height}), (std::vector<int>{400, 300}));
    const recording_layer::View view = recording_layer::view(SLMThreadRender::PreviewView);
    EXPECT_EQ((std::vector<int>{view.x, view.y, view.width, view.height}), (std::vector<int>{0, 0, 400, 300}));
    EXPECT_EQ(view.frameBuffer.idx, chains[0].idx);
    // A second window while this one is in use is refused.
    EXPECT_FALSE(thread->createPreviewWindow(parent.handle, 0, 0, 100, 100));

    ASSERT_TRUE(place(50, 60, 400, 300));
    EXPECT_EQ(swapChains().size(), 1u);
    ASSERT_TRUE(place(50, 60, 401, 300));
    thread->queueCommand(command(RenderCommand::Redraw));
    ASSERT_TRUE(settle());
    chains = swapChains();
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_FALSE(chains[0].alive);
    EXPECT_TRUE(chains[1].alive);
    EXPECT_EQ(chains[1].width, 401);
    EXPECT_EQ(recording_layer::view(SLMThreadRender::PreviewView).frameBuffer.idx, chains[1].idx);

    // A rectangle without area keeps the last one.
    ASSERT_TRUE(place(0, 0, 0, 300));
    EXPECT_EQ(thread->preview.pendingRect().width, 401);
}

// The window is moved and sized on the caller's thread, which waits for the
// X server: here while the render thread is held inside a pass.
TEST_F(PreviewTest, TheCallerPlacesTheWindow)
{
    ASSERT_TRUE(openPreview(0, 0, 400, 300));
    passes->closeGate();
    thread->queueCommand(command(RenderCommand::Redraw));
    ASSERT_TRUE(passes->waitAtGate());
    EXPECT_TRUE(thread->setPreviewRect(5, 6, 200, 100));
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    {
        std::lock_guard<std::mutex> lock(thread->preview.windowMutex);
        XGetGeometry(static_cast<Display*>(nativeWindowDisplay()),
                     Window(reinterpret_cast<uintptr_t>(thread->preview.window.handle)), &root, &x, &y, &width,
                     &height, &border, &depth);
    }
    EXPECT_EQ((std::vector<int>{x, y, int(width), int(height)}), (std::vector<int>{5, 6, 200, 100}));
    passes->openGate();
    ASSERT_TRUE(settle());
    EXPECT_EQ(recording_layer::view(SLMThreadRender::PreviewView).width, 200);
}

TEST_F(PreviewTest, ThePassesThatDrawThePreview)
{
    ASSERT_TRUE(openPreview(0, 0, 400, 300));
    const struct {
        int32_t type;
        ViewSet views;
    } cases[] = {
        {RenderCommand::PreviewChanged, {SLMThreadRender::PreviewView}},
        {RenderCommand::Redraw, {canvas0View, SLMThreadRender::SlmWindowView, SLMThreadRender::PreviewView}},
        {RenderCommand::PreviewRectChanged, {SLMThreadRender::SlmWindowView, SLMThreadRender::PreviewView}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(drawnBy(each.type), each.views) << each.type;
    // A canvas change not drawn yet into the offscreen image, which the
    // SLM window and the preview show: both are drawn after it.
    passes->outdated = true;
    for (const int32_t type : {RenderCommand::PreviewChanged, RenderCommand::PreviewRectChanged})
        EXPECT_EQ(drawnBy(type), (ViewSet{canvas0View, SLMThreadRender::SlmWindowView, SLMThreadRender::PreviewView}))
            << type;
    passes->outdated = false;

    // Hidden: not drawn.
    EXPECT_TRUE(thread->setPreviewVisible(false));
    EXPECT_EQ(drawnBy(RenderCommand::Redraw), (ViewSet{canvas0View, SLMThreadRender::SlmWindowView}));
    EXPECT_TRUE(thread->setPreviewVisible(true));
    EXPECT_TRUE(thread->setPreviewVisible(true));
    EXPECT_EQ(drawnBy(RenderCommand::PreviewChanged), ViewSet{SLMThreadRender::PreviewView});
}

// While a handle still needs frames, preview changes ride on its frames:
// the canvas pass and the SLM window run in each, and changes queued faster
// than frames come (a preview resized by dragging) share them instead of
// queuing up before the next show. The handle of five frames is answered
// after five frames and the next one is shown in the sixth, none of them
// without the canvas pass.
TEST_F(PreviewTest, PreviewChangesRideOnTheFramesOfASequence)
{
    ASSERT_TRUE(openPreview(0, 0, 400, 300));
    SLMDataRef handle = readyHandle(1, 5), next = readyHandle(2);
    const size_t mark = recording_layer::frameCount();
    passes->closeGate();
    Show& shown = show(handle, 0);
    ASSERT_TRUE(passes->waitAtGate());
    for (int i = 0; i < 6; ++i)
        for (const int32_t type : {RenderCommand::PreviewRectChanged, RenderCommand::PreviewChanged})
            ASSERT_TRUE(thread->queueCommand(command(type)));
    Show& nextShown = show(next, 0);
    passes->openGate();
    EXPECT_TRUE(answered(shown.answer, SLMData::NoError));
    EXPECT_TRUE(answered(nextShown.answer, SLMData::NoError));
    ASSERT_TRUE(settle());
    const auto frames = framesSince(mark);
    EXPECT_EQ(frames.size(), 6u);
    for (const ViewSet& frame : frames)
        EXPECT_TRUE(frame.count(canvas0View) && frame.count(SLMThreadRender::SlmWindowView)) << frame.size();
}

TEST_F(PreviewTest, WithoutOffscreenTargetAPreviewPassAlsoDrawsTheCanvases)
{
    passes->offscreenWanted = false;
    thread->queueCommand(command(RenderCommand::RenderTargetsChanged));
    ASSERT_TRUE(openPreview(0, 0, 400, 300));
    EXPECT_EQ(drawnBy(RenderCommand::PreviewChanged), (ViewSet{canvas0View, SLMThreadRender::PreviewView}));
}

TEST_F(PreviewTest, DestroyingDropsTheFrameBufferFirstAndANewWindowIsDrawnAgain)
{
    ASSERT_TRUE(openPreview(0, 0, 400, 300));
    EXPECT_TRUE(thread->destroyPreviewWindow());
    // Gone from the layer before the call returned, so before the window.
    ASSERT_EQ(swapChains().size(), 1u);
    EXPECT_FALSE(swapChains()[0].alive);
    {
        std::lock_guard<std::mutex> lock(thread->preview.windowMutex);
        EXPECT_EQ(thread->preview.window.handle, nullptr);
    }
    EXPECT_FALSE(thread->destroyPreviewWindow());
    EXPECT_FALSE(thread->setPreviewVisible(true));
    ASSERT_TRUE(settle());
    EXPECT_EQ(drawnBy(RenderCommand::PreviewChanged), ViewSet{});

    ASSERT_TRUE(openPreview(0, 0, 300, 200));
    ASSERT_EQ(swapChains().size(), 2u);
    EXPECT_TRUE(swapChains()[1].alive);
    EXPECT_EQ(drawnBy(RenderCommand::PreviewChanged), ViewSet{SLMThreadRender::PreviewView});
}

TEST_F(PreviewTest, SettingsAreCopied)
{
    EXPECT_EQ(thread->previewSettings().canvas, PreviewAllCanvases);
    EXPECT_EQ(thread->previewSettings().clearColor, 0x000000FFu);
    PreviewSettings settings;
    settings.scale = 2.0f;
    settings.canvas = 3;
    EXPECT_TRUE(thread->setPreviewSettings(&settings));
    settings.scale = 4.0f;
    EXPECT_EQ(thread->previewSettings().scale, 2.0f);
    EXPECT_EQ(thread->previewSettings().canvas, 3);
    EXPECT_FALSE(thread->setPreviewSettings(nullptr));
}

} // namespace
