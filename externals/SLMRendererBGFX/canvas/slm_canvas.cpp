/*
 * Runs a canvas's queue of shown handles on the render thread. append queues entries,
 * nextDataHandle picks what each pass draws and counts the current handle's frames,
 * makePendingCurrent promotes what was drawn, and empty drops everything. State lives in queue_,
 * current_ (drawn last) and pending_ (drawn this pass: a waiter-less copy of current_, or a new
 * entry). answer nulls the waiter, so each promise is set once.
 */
#include "slm_canvas.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

std::string canvasName(int32_t id)
{
    return "Canvas #" + std::to_string(id);
}

} // namespace

SLMCanvas::SLMCanvas(int32_t id, bgfx::ViewId view, const SpriteRect& rect)
    : SpriteSLMCanvas(view, canvasName(id), rect), id(id), name(canvasName(id))
{
}

SLMCanvas::~SLMCanvas()
{
    dropAll(SLMData::ErrorDisplayFailed);
}

bool SLMCanvas::append(Entry entry)
{
    // With entries already queued, a pass is asked for only when the next frame count reaches the
    // front entry's duration: with frameCount_ at 4 and a duration of 5, 4 + 1 >= 5 holds.
    const bool pass = queue_.empty() || frameCount_ + 1 >= queue_.front().handle->durationInFrames.load();
    queue_.push_back(std::move(entry));
    return pass;
}

bool SLMCanvas::nextDataHandle(SLMDataRef& handle, bool& sameHandle, bool& continuous)
{
    const bool drawn = takeNextHandle(handle, sameHandle);
    // The handle's time is not up, or a queued handle waits for its frame.
    if (!queue_.empty() || (handle && frameCount_ < handle->durationInFrames.load()))
        continuous = true;
    return drawn;
}

bool SLMCanvas::takeNextHandle(SLMDataRef& handle, bool& sameHandle)
{
    // A clear empties the canvas with each handle's own code, resets the count to 1 and draws
    // nothing; the request is reset only after the emptying.
    if (clearRequested()) {
        empty(nullptr);
        frameCount_ = 1;
        clearRequest_.store(0);
        handle.reset();
        sameHandle = false;
        return false;
    }
    if (current_.handle && frameCount_ < current_.handle->durationInFrames.load())
        return keepCurrent(handle, sameHandle);
    if (queue_.empty()) {
        // With nothing queued, the current handle stays on screen past its duration, and its show
        // is answered Visible here.
        if (current_.handle) {
            current_.handle->setState(SLMData::Visible);
            answerOwnCode(current_);
        }
        return keepCurrent(handle, sameHandle);
    }

    Entry taken = std::move(queue_.front());
    queue_.pop_front();
    // When the same handle is shown again, its old show is answered Visible and the new entry,
    // with its waiter, becomes current at once.
    sameHandle = taken.handle.get() == current_.handle.get();
    if (sameHandle) {
        current_.handle->setState(SLMData::Visible);
        answerOwnCode(current_);
        current_ = std::move(taken);
        setPending(Entry{current_.handle, nullptr});
    } else {
        // A new handle waits in pending until it is drawn, while the old one is Finished, unbound
        // unless it is still queued, and answered.
        setPending(std::move(taken));
        if (current_.handle) {
            current_.handle->setState(SLMData::Finished);
            unbindUnlessQueued(current_.handle.get());
            answerOwnCode(current_);
        }
    }
    frameCount_ = 1;
    handle = pending_.handle;
    return bool(handle);
}

bool SLMCanvas::keepCurrent(SLMDataRef& handle, bool& sameHandle)
{
    handle = current_.handle;
    sameHandle = true;
    // The count stops at the int32_t maximum, so a handle shown on indefinitely never overflows
    // it.
    if (frameCount_ < std::numeric_limits<int32_t>::max())
        ++frameCount_;
    setPending(Entry{current_.handle, nullptr});
    return bool(handle);
}

void SLMCanvas::makePendingCurrent()
{
    if (!pending_.handle || pending_.handle.get() == current_.handle.get())
        return;
    finishCurrent(true);
    current_ = std::exchange(pending_, Entry());
}

void SLMCanvas::finishCurrent(bool finished)
{
    if (!current_.handle)
        return;
    if (finished) {
        unbindUnlessQueued(current_.handle.get());
        current_.handle->setState(SLMData::Finished);
    } else {
        current_.handle->setState(SLMData::Visible);
    }
    answerOwnCode(current_);
}

bool SLMCanvas::answerCompletedShow()
{
    if (!current_.waiter || !queue_.empty() || frameCount_ < current_.handle->durationInFrames.load())
        return false;
    current_.handle->setState(SLMData::Visible);
    answerOwnCode(current_);
    return true;
}

void SLMCanvas::confirmVisible()
{
    if (current_.handle)
        current_.handle->setState(SLMData::Visible);
}

SLMDataRef SLMCanvas::shownHandle() const
{
    return pending_.handle ? pending_.handle : current_.handle;
}

void SLMCanvas::dropAll(SLMData::ErrorCode code)
{
    empty(&code);
}

void SLMCanvas::empty(const SLMData::ErrorCode* code)
{
    Entry current = std::exchange(current_, Entry());
    Entry pending = std::exchange(pending_, Entry());
    std::deque<Entry> queued = std::exchange(queue_, std::deque<Entry>());
    // pending_ is listed only when it is not a copy of current_, so no handle is unbound and
    // answered twice.
    if (pending.handle.get() != current.handle.get())
        queued.push_front(std::move(pending));
    if (current.handle) {
        unbind(current.handle.get());
        // Without a code (a clear), the current handle becomes Finished and every show is answered
        // with its handle's own code; with a code, the states stay and every show gets that code.
        if (!code)
            current.handle->setState(SLMData::Finished);
        queued.push_front(std::move(current));
    }
    for (Entry& entry : queued) {
        if (!entry.handle)
            continue;
        unbind(entry.handle.get());
        answer(entry, code ? *code : SLMData::ErrorCode(entry.handle->errorCode.load()));
    }
}

void SLMCanvas::setPending(Entry next)
{
    Entry before = std::exchange(pending_, std::move(next));
    // Taken off the queue but never drawn (its material failed, say).
    if (before.handle && before.handle.get() != current_.handle.get()) {
        unbindUnlessQueued(before.handle.get());
        answerOwnCode(before);
    }
}

bool SLMCanvas::isQueued(const SLMData* handle) const
{
    return pending_.handle.get() == handle ||
           std::any_of(queue_.begin(), queue_.end(), [handle](const Entry& entry) { return entry.handle.get() == handle; });
}

void SLMCanvas::unbindUnlessQueued(SLMData* handle)
{
    // A handle shown again later on this canvas stays bound to it.
    if (!isQueued(handle))
        unbind(handle);
}

void SLMCanvas::unbind(SLMData* handle) const
{
    // Only from this canvas: a handle let go before may be bound elsewhere by now.
    uint8_t bound = uint8_t(id);
    handle->canvas.compare_exchange_strong(bound, SLMData::NoCanvas);
}

void SLMCanvas::answer(Entry& entry, SLMData::ErrorCode code)
{
    if (entry.waiter) {
        // The waiter is nulled after set_value, so a second answer for the same entry does
        // nothing.
        entry.waiter->set_value(code);
        entry.waiter = nullptr;
    }
}

void SLMCanvas::answerOwnCode(Entry& entry)
{
    answer(entry, SLMData::ErrorCode(entry.handle->errorCode.load()));
}
