#pragma once
// What the render thread keeps for a window it presents into: the SLM window
// (view 17, bgfx's back buffer) and the preview window (view 18, a frame
// buffer of its own on a child window of the preview widget).
//
// Threads: other threads write the pending rectangle and read the view
// rectangle, each under the target's spin lock. The preview's native window
// belongs to the preview's threads, which create, place, show, hide and
// destroy it one at a time under `ownerMutex` and hold `windowMutex` only to
// read or change its record; the render thread holds `windowMutex` while it
// uses the window, so it never waits for their calls to the X server. The
// frame buffer belongs to the render thread, which publishes whether it has
// one.

#include "data/bit_spin_lock.h"
#include "platform/native_window.h"

#include <bgfx/bgfx.h>

#include <atomic>
#include <cstdint>
#include <functional>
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
    std::mutex ownerMutex;
    std::mutex windowMutex;
    NativeWindow window;  // hold windowMutex
    std::atomic<int32_t> visible{1};
    std::atomic<int32_t> destroyed{0};

    bool hasFrameBuffer() const { return bgfx::isValid(frameBuffer_.load()); }
    // A native window that is not destroyed; hold windowMutex.
    bool windowLive() const { return window.handle && destroyed.load() == 0; }

    // The preview's threads, holding ownerMutex. A window made at the
    // pending rectangle becomes the target's, shown and drawn into.
    void adoptWindow(const NativeWindow& made);
    // The window's record, which the target no longer has.
    NativeWindow releaseWindow();
    // Runs `act`, which calls the X server, on a copy of the live window's
    // record outside windowMutex, and keeps the shown flag as `act` left it
    // (unless the window changed meanwhile); `act`'s answer, false without a
    // live window.
    bool actOnWindow(const std::function<bool(NativeWindow&)>& act);
    // Places the window at the pending rectangle, shown or hidden as the
    // visible flag says.
    void placeAtPendingRect();

    // Render thread. Takes the pending rectangle: makes it the view
    // rectangle (at the frame buffer's origin) and gives the view a frame
    // buffer of that size on the window. False when the target is
    // destroyed, when `placed` asks for a window that the last placement put
    // there and it failed, or when no frame buffer can be had.
    bool applyPendingRect(bool placed);
    // Render thread: lets the frame buffer go (bgfx destroys it after the
    // next frame).
    void releaseFrameBuffer();

private:
    mutable BitSpinLock lock_;
    NativeRect rect_;
    NativeRect pending_;
    std::atomic<bool> placed_{false};

    std::atomic<bgfx::FrameBufferHandle> frameBuffer_{bgfx::FrameBufferHandle BGFX_INVALID_HANDLE};
    int32_t frameBufferWidth_ = 0;
    int32_t frameBufferHeight_ = 0;
};
