#pragma once
// What the render thread keeps for a window it presents into: the SLM window
// (view 17, bgfx's back buffer) and the preview window (view 18, a frame
// buffer of its own on a child window of the preview widget).
//
// Threads: other threads write the pending rectangle and read the view
// rectangle, each under the target's spin lock. The preview's native window
// is created and destroyed by the preview's thread and used by the render
// thread, each holding `windowMutex`; the frame buffer belongs to the render
// thread, which publishes whether it has one.

#include "data/bit_spin_lock.h"
#include "platform/native_window.h"

#include <bgfx/bgfx.h>

#include <atomic>
#include <cstdint>
#include <mutex>

class WindowRenderTarget {
public:
    explicit WindowRenderTarget(bgfx::ViewId view) : view(view) {}
    WindowRenderTarget(const WindowRenderTarget&) = delete;
    WindowRenderTarget& operator=(const WindowRenderTarget&) = delete;

    const bgfx::ViewId view;

    NativeRect rect() const;
    void setRect(const NativeRect& rect);
    NativeRect pendingRect() const;
    void setPendingRect(const NativeRect& rect);

    // The preview only.
    std::mutex windowMutex;
    NativeWindow window;  // hold windowMutex
    std::atomic<int32_t> visible{1};
    std::atomic<int32_t> destroyed{0};

    bool hasFrameBuffer() const { return bgfx::isValid(frameBuffer_.load()); }
    // A native window that is not destroyed; hold windowMutex.
    bool windowLive() const { return window.handle && destroyed.load() == 0; }

    // Render thread. Takes the pending rectangle: places the window there
    // when `move` says so, makes it the view rectangle (at the frame
    // buffer's origin) and gives the view a frame buffer of that size on
    // the window. False when the target is destroyed, the window cannot be
    // placed, or no frame buffer can be had.
    bool applyPendingRect(bool move);
    // Render thread: lets the frame buffer go (bgfx destroys it after the
    // next frame).
    void releaseFrameBuffer();

private:
    mutable BitSpinLock lock_;
    NativeRect rect_;
    NativeRect pending_;

    std::atomic<bgfx::FrameBufferHandle> frameBuffer_{bgfx::FrameBufferHandle BGFX_INVALID_HANDLE};
    int32_t frameBufferWidth_ = 0;
    int32_t frameBufferHeight_ = 0;
};
