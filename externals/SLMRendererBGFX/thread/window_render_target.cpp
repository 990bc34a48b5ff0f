#include "window_render_target.h"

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

bool WindowRenderTarget::applyPendingRect(bool move)
{
    const NativeRect rect = pendingRect();
    std::lock_guard<std::mutex> lock(windowMutex);
    // Never on a window that its owner is about to destroy.
    if (!windowLive())
        return false;
    if (move && !placeNativeWindow(window, rect, visible.load() != 0))
        return false;
    if (!(bgfx::getCaps()->supported & BGFX_CAPS_SWAP_CHAIN))
        return false;
    setRect(rect);
    bgfx::setViewRect(view, 0, 0, uint16_t(rect.width), uint16_t(rect.height));
    if (rect.width != frameBufferWidth_ || rect.height != frameBufferHeight_) {
        releaseFrameBuffer();
        const bgfx::FrameBufferHandle made =
            bgfx::createFrameBuffer(window.handle, uint16_t(rect.width), uint16_t(rect.height));
        frameBuffer_.store(made);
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
    const bgfx::FrameBufferHandle held = frameBuffer_.exchange(bgfx::FrameBufferHandle BGFX_INVALID_HANDLE);
    if (bgfx::isValid(held))
        bgfx::destroy(held);
    frameBufferWidth_ = 0;
    frameBufferHeight_ = 0;
}
