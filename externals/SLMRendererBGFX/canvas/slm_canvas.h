#pragma once
// A canvas: a rectangle of the SLM image that shows one data handle at a
// time, taken from its own queue, each for its duration in frames.
//
// Every handle the canvas holds is bound to it (its `canvas` field is the
// canvas's id) and every show that reached it is answered once: when its
// handle was shown for its duration with nothing after it (Visible), when the
// next handle replaced it (Finished), or when the canvas drops it - cleared
// (the handle's own code), removed (23) or shut down (9). A dropped handle is
// unbound.
//
// Threads: the queue and the entries belong to the render thread; other
// threads only set the clear request.

#include "data/slm_data.h"
#include "data/slm_data_ref.h"
#include "sprite_canvas.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <future>
#include <string>

class SLMCanvas : public SpriteSLMCanvas {
public:
    // A shown handle (one reference held) and the promise of its show, if any.
    struct Entry {
        SLMDataRef handle;
        std::promise<SLMData::ErrorCode>* waiter = nullptr;
    };

    // Named "Canvas #<id>".
    SLMCanvas(int32_t id, bgfx::ViewId view, const SpriteRect& rect);
    // Drops what it still holds, answering with 9.
    ~SLMCanvas() override;

    const int32_t id;
    const std::string name;

    // Render thread.
    // Appends a shown handle; true when a drawing pass should follow (the
    // queue was empty, or the current handle's time is up).
    bool append(Entry entry);
    // The handle to draw in this pass; false for none. `sameHandle`: it is
    // the handle drawn before. `continuous` is set when the canvas needs the
    // next frame at once (the handle's time is not up, or a handle is queued
    // behind it) and left alone otherwise.
    bool nextDataHandle(SLMDataRef& handle, bool& sameHandle, bool& continuous);
    // The handle taken by nextDataHandle has been drawn: a new one becomes the
    // current handle, the one before is finished.
    void makePendingCurrent();
    // The current handle is Finished and unbound, or Visible; its show is answered.
    void finishCurrent(bool finished);
    // After the frame: a current handle shown for its whole duration with
    // nothing queued behind it is Visible and its show is answered now, so
    // that a show that waited for it can reach the very next frame. Whether
    // it answered.
    bool answerCompletedShow();
    // The current handle is Visible; its show is not answered.
    void confirmVisible();
    // The handle about to be drawn, else the one drawn; null for none.
    SLMDataRef shownHandle() const;
    // The handle drawn last; null for none.
    const SLMDataRef& currentHandle() const { return current_.handle; }
    // Its show is not answered yet.
    bool currentShowWaits() const { return current_.waiter != nullptr; }
    // Unbinds every handle held and answers every show with `answer`.
    void dropAll(SLMData::ErrorCode answer);
    int32_t frameCount() const { return frameCount_; }

    // Any thread: empty the canvas in the next canvas pass.
    void requestClear() { clearRequest_.store(1); }
    bool clearRequested() const { return clearRequest_.load() != 0; }

private:
    static void answer(Entry& entry, SLMData::ErrorCode code);
    // With the handle's own error code.
    static void answerOwnCode(Entry& entry);

    // nextDataHandle without the frames asked for.
    bool takeNextHandle(SLMDataRef& handle, bool& sameHandle);
    // The current handle again (steps of its duration, or shown on).
    bool keepCurrent(SLMDataRef& handle, bool& sameHandle);
    // The entry drawn next; one taken before and never drawn is dropped.
    void setPending(Entry next);
    // Drops everything, unbinding each handle; answers with `code`, or for
    // none with each handle's own code after finishing the current one.
    void empty(const SLMData::ErrorCode* code);
    // Whether the handle is still to be drawn here.
    bool isQueued(const SLMData* handle) const;
    void unbindUnlessQueued(SLMData* handle);
    void unbind(SLMData* handle) const;

    std::deque<Entry> queue_;
    Entry current_;
    // The entry drawn in this pass: a copy of the current one (without its
    // waiter), or an entry taken off the queue and not drawn yet.
    Entry pending_;
    int32_t frameCount_ = 0;
    std::atomic<uint8_t> clearRequest_{0};
};
