/*
 * Lets other threads create, place, show, hide and destroy the preview window and change its
 * settings, each change ending in a queued command for the render thread. Destruction is a
 * handshake: the window is marked destroyed, the render thread releases its frame buffer and
 * confirms, and only then is the native window destroyed.
 */
#include "slm_thread_render.h"

namespace {

constexpr int32_t kSmallestPreviewSide = 8;

} // namespace

bool SLMThreadRender::createPreviewWindow(NativeWindowHandle parent, int32_t x, int32_t y, int32_t width,
                                          int32_t height)
{
    bool created = false;
    const bool inUse = preview.destroyed.load() == 0 && preview.hasFrameBuffer();
    // Refused while the old preview still has a frame buffer, or for a negative origin or a side
    // below 8 pixels: a request 7 pixels wide makes no window.
    if (!inUse && x >= 0 && y >= 0 && width >= kSmallestPreviewSide && height >= kSmallestPreviewSide) {
        const NativeRect rect{x, y, width, height};
        preview.setPendingRect(rect);
        std::lock_guard<std::mutex> owner(preview.ownerMutex);
        NativeWindow made;
        created = createNativeWindow(made, rect, true, parent);
        if (created)
            preview.adoptWindow(made);
    }
    queueCommand(RenderCommand{nullptr, RenderCommand::RenderTargetsChanged});
    return created;
}

bool SLMThreadRender::destroyPreviewWindow()
{
    std::lock_guard<std::mutex> owner(preview.ownerMutex);
    bool destroying;
    {
        std::lock_guard<std::mutex> lock(preview.windowMutex);
        destroying = preview.windowLive();
        // Marked under windowMutex, which the render thread holds while using the window, so it
        // stops treating the window as live before teardown starts.
        if (destroying) {
            preview.destroyed.store(1);
            preview.visible.store(0);
        }
    }
    if (destroying) {
        // The frame buffer on the window must be gone before the native window is destroyed.
        waitForPreviewRelease();
        NativeWindow gone = preview.releaseWindow();
        destroyNativeWindow(gone);
    }
    queueCommand(RenderCommand{nullptr, RenderCommand::RenderTargetsChanged});
    return destroying;
}

bool SLMThreadRender::setPreviewRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A non-positive size keeps the previous pending rectangle, yet the window is still placed at
    // it.
    if (width > 0 && height > 0)
        preview.setPendingRect(NativeRect{x, y, width, height});
    {
        // Here rather than on the render thread: placing waits for the X server.
        std::lock_guard<std::mutex> owner(preview.ownerMutex);
        preview.placeAtPendingRect();
    }
    queueCommand(RenderCommand{nullptr, RenderCommand::PreviewRectChanged});
    return true;
}

bool SLMThreadRender::setPreviewVisible(bool visible)
{
    bool result = true;
    // Nothing is done when the flag already matches; on failure the flag keeps its old value.
    if ((preview.visible.load() != 0) != visible) {
        std::lock_guard<std::mutex> owner(preview.ownerMutex);
        result = preview.actOnWindow(visible ? showNativeWindow : hideNativeWindow);
        if (result)
            preview.visible.store(visible ? 1 : 0);
    }
    if (result && visible)
        queueCommand(RenderCommand{nullptr, RenderCommand::PreviewChanged});
    return result;
}

bool SLMThreadRender::setPreviewSettings(const PreviewSettings* settings)
{
    if (!settings)
        return false;
    {
        std::lock_guard<BitSpinLock> lock(previewSettingsLock_);
        previewSettings_ = *settings;
    }
    return updatePreview();
}

bool SLMThreadRender::updatePreview()
{
    queueCommand(RenderCommand{nullptr, RenderCommand::PreviewChanged});
    return true;
}

PreviewSettings SLMThreadRender::previewSettings() const
{
    std::lock_guard<BitSpinLock> lock(previewSettingsLock_);
    return previewSettings_;
}

bool SLMThreadRender::previewDrawable()
{
    std::lock_guard<std::mutex> lock(preview.windowMutex);
    return preview.windowLive() && preview.hasFrameBuffer();
}

void SLMThreadRender::releaseDestroyedPreview()
{
    // Render thread: once destroyed is marked, the frame buffer is let go, which is what
    // waitForPreviewRelease waits for.
    if (preview.destroyed.load() != 0 && preview.hasFrameBuffer())
        preview.releaseFrameBuffer();
}

void SLMThreadRender::confirmPreviewReleased(uint64_t asked)
{
    // Every release asked for before this pass began was done at its start,
    // and the frame has since destroyed the frame buffer for good.
    previewReleaseDone_.store(asked);
}

void SLMThreadRender::waitForPreviewRelease()
{
    // Tickets count requests: the first caller gets 1 and returns once the render thread has
    // confirmed 1 or more.
    const uint64_t ticket = previewReleaseAsked_.fetch_add(1) + 1;
    queueCommand(RenderCommand{nullptr, RenderCommand::RenderTargetsChanged});
    waitUntil([&] { return previewReleaseDone_.load() >= ticket; });
}
