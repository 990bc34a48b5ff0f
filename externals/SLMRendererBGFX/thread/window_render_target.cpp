/*
 * Keeps the view and pending rectangles under the spin lock and the preview window's record under
 * windowMutex. On the render thread it applies a pending rectangle by resizing the view and, when
 * the size changed, making the window's frame buffer again.
 */
#include "window_render_target.h"

#include <utility>

NativeRect WindowRenderTarget::rect() const
{
    std::lock_guard<BitSpinLock> lock(lock_);
    return rect_;
}

void WindowRenderTarget::setRect(const NativeRect& rect)
{
    std::lock_guard<BitSpinLock> lock(lock_);
    rect_ = rect;
}

NativeRect WindowRenderTarget::pendingRect() const
{
    std::lock_guard<BitSpinLock> lock(lock_);
    return pending_;
}

void WindowRenderTarget::setPendingRect(const NativeRect& rect)
{
    std::lock_guard<BitSpinLock> lock(lock_);
    pending_ = rect;
}

void WindowRenderTarget::adoptWindow(const NativeWindow& made)
{
    std::lock_guard<std::mutex> lock(windowMutex);
    window = made;
    // A window made after a destroy is drawn into again.
    destroyed.store(0);
    visible.store(1);
    // A fresh window counts as placed, so applyPendingRect(true) uses it before any placement.
    placed_.store(true);
}

NativeWindow WindowRenderTarget::releaseWindow()
{
    std::lock_guard<std::mutex> lock(windowMutex);
    return std::exchange(window, NativeWindow());
}

bool WindowRenderTarget::actOnWindow(const std::function<bool(NativeWindow&)>& act)
{
    NativeWindow acting;
    {
        std::lock_guard<std::mutex> lock(windowMutex);
        if (!windowLive())
            return false;
        acting = window;
    }
    const bool done = act(acting);
    std::lock_guard<std::mutex> lock(windowMutex);
    // If the window was released or replaced while act ran, its result is not written onto the new
    // record.
    if (window.handle == acting.handle)
        window.shown = acting.shown;
    return done;
}

void WindowRenderTarget::placeAtPendingRect()
{
    const NativeRect rect = pendingRect();
    const bool shown = visible.load() != 0;
    // The placement's success is kept for applyPendingRect(true), which refuses a window whose
    // last placement failed.
    placed_.store(actOnWindow([&](NativeWindow& each) { return placeNativeWindow(each, rect, shown); }));
}

bool WindowRenderTarget::applyPendingRect(bool placed)
{
    const NativeRect rect = pendingRect();
    std::lock_guard<std::mutex> lock(windowMutex);
    // Never on a window that its owner is about to destroy.
    if (!windowLive() || (placed && !placed_.load()))
        return false;
    if (!(bgfx::getCaps()->supported & BGFX_CAPS_SWAP_CHAIN))
        return false;
    setRect(rect);
    bgfx::setViewRect(view, 0, 0, uint16_t(rect.width), uint16_t(rect.height));
    // A frame buffer is made again only when the size changes: 640x480 to 640x480 keeps it,
    // 800x600 replaces it.
    if (rect.width != frameBufferWidth_ || rect.height != frameBufferHeight_) {
        releaseFrameBuffer();
        const bgfx::FrameBufferHandle made =
            bgfx::createFrameBuffer(window.handle, uint16_t(rect.width), uint16_t(rect.height));
        frameBuffer_.store(made);
        // On failure the invalid handle is stored and the sizes stay 0 from the release, so the
        // next call tries again.
        if (!bgfx::isValid(made))
            return false;
        frameBufferWidth_ = rect.width;
        frameBufferHeight_ = rect.height;
    }
    bgfx::setViewFrameBuffer(view, frameBuffer_.load());
    return true;
}

void WindowRenderTarget::releaseFrameBuffer()
{
    // The exchange leaves an invalid handle behind, so a second release destroys nothing.
    const bgfx::FrameBufferHandle held = frameBuffer_.exchange(bgfx::FrameBufferHandle BGFX_INVALID_HANDLE);
    if (bgfx::isValid(held))
        bgfx::destroy(held);
    frameBufferWidth_ = 0;
    frameBufferHeight_ = 0;
}
