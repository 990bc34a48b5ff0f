/*
 * Implements the data handle. The id and the reference count share one atomic word, so a release
 * is decided on a single value. Each display-parameter setter bumps changeCount and, for a handle
 * bound to a canvas, queues a redraw. State changes stamp times and answer the waiter slot of
 * their state. Waiters and answers meet under waiterMutex_; the destructor answers the remaining
 * waiters and waits for every waiting thread to leave before the members go away.
 */
#include "slm_data.h"

#include "color_table.h"
#include "data_handle_registry.h"
#include "released_data_handles.h"
#include "render_command_queue.h"
#include "slm_data_listener.h"
#include "time_base.h"

// Readers on other threads take these whole, without a lock.
static_assert(std::atomic<SLMData::Transform>::is_always_lock_free && sizeof(SLMData::Transform) == 8);
static_assert(std::atomic<float>::is_always_lock_free);

namespace {

// The 32-bit millisecond count wraps after about 49.7 days since the time base.
uint32_t now()
{
    return uint32_t(millisecondsSinceStart());
}

} // namespace

SLMData::SLMData(Start start)
    : state(start.state),
      errorCode(start.errorCode),
      fileName(std::move(start.fileName)),
      sizeWord(start.sizeWord),
      phaseWrap(start.phaseWrap),
      showFlags(start.showFlags),
      customShader(start.customShader),
      pixelOwner(start.pixelOwner),
      pixelReleaseCallback(start.pixelReleaseCallback),
      pixelReleaseUser(start.pixelReleaseUser),
      pixelMemoryReleased(start.pixelMemoryReleased),
      releaseCallback(queueReleasedDataHandle),
      idAndReferences_(uint64_t(start.id) << 32)
{
    // Atomics in an array cannot be set in the member list. All start at 0 (never) except the two
    // times Start supplies.
    for (auto& time : stateTimes)
        time.store(0);
    stateTimes[Issued].store(start.issuedTime);
    stateTimes[ReadyToRender].store(start.readyTime);
}

SLMData::~SLMData()
{
    if (announced_)
        SLMDataListener::tellDestroyed(this);
    std::atomic_store(&colorTable_, std::shared_ptr<ColorTable>());

    std::unique_lock<std::mutex> lock(waiterMutex_);
    destroying_ = true;
    for (int slot = 0; slot < WaiterSlotCount; ++slot)
        if (waiters_[slot]) {
            waiters_[slot]->set_value(ErrorInvalidHandle);
            waiters_[slot] = nullptr;
        }
    waiterLeft_.notify_all();
    // The answered threads leave at once; none may touch the handle after this.
    waiterLeft_.wait(lock, [this] { return waitingThreads_ == 0; });
}

void SLMData::announce()
{
    announced_ = true;
    // A handle with id 0 stays out of the registry, so its last reference alone releases it.
    if (id() != 0)
        DataHandleRegistry::enter(this);
    SLMDataListener::tellCreated(this);
}

void SLMData::addReference()
{
    // Adds to the low 32 bits, the count; the id in the high half stays as it is.
    idAndReferences_.fetch_add(1);
}

void SLMData::dropReference()
{
    // Id 0 and this one reference before the drop. Past the decrement the
    // handle is touched only by the one thread that releases it.
    if (idAndReferences_.fetch_sub(1) == 1)
        releaseOnce();
}

bool SLMData::clearId()
{
    // fetch_and with the low mask zeroes the id and returns the old word, whose low half is the
    // count at that instant. For example, id 5 with 2 references returns false, and the last of
    // those two drops then releases the handle.
    return (idAndReferences_.fetch_and(0xFFFFFFFFu) & 0xFFFFFFFFu) == 0;
}

void SLMData::releaseOnce()
{
    // Only the first caller gets past this exchange to give back pixels and call releaseCallback.
    if (released_.exchange(true))
        return;
    releasePixelMemory();
    releaseCallback(this);
}

SLMData::Beam SLMData::beam() const
{
    std::lock_guard<BitSpinLock> lock(beamLock_);
    return beam_;
}

void SLMData::setBeam(const Beam& beam)
{
    std::lock_guard<BitSpinLock> lock(beamLock_);
    beam_ = beam;
}

void SLMData::setBeamValue(float Beam::*field, float value)
{
    std::lock_guard<BitSpinLock> lock(beamLock_);
    beam_.*field = value;
}

std::shared_ptr<SLMData::ColorTable> SLMData::colorTable() const
{
    return std::atomic_load(&colorTable_);
}

SLMData::ErrorCode SLMData::setColorTable(std::shared_ptr<ColorTable> table)
{
    const int32_t format = size().format;
    if (format == RGB24 || format == RGBA32)
        return ErrorUnsupportedFormat;
    std::atomic_store(&colorTable_, std::move(table));
    markDisplayParametersChanged();
    return NoError;
}

void SLMData::setPhaseWrap(float wrap)
{
    phaseWrap.store(wrap);
    markDisplayParametersChanged();
}

void SLMData::setShowFlags(uint32_t flags)
{
    storeShowFlags(flags);
    markDisplayParametersChanged();
}

void SLMData::setShowFlagsForShow(uint32_t flags, int32_t showCanvas)
{
    storeShowFlags(flags);
    changeCount.fetch_add(1);
    // For example, if the handle is bound to canvas 2 and shown on canvas 3, canvas 2 is asked to
    // redraw. If it is bound to 3 or unbound, nothing is queued.
    const uint8_t bound = canvas.load();
    if (bound < CanvasLimit && int32_t(bound) != showCanvas)
        queueProcessRenderCommand(RenderCommand{nullptr, RenderCommand::DataHandleChanged});
}

void SLMData::storeShowFlags(uint32_t flags)
{
    uint32_t old = showFlags.load();
    // Retries until no other store slipped in between, so concurrent changes to the upper creation
    // bits are kept. Flags 0x1234ABCD change only the low half, to 0xABCD.
    while (!showFlags.compare_exchange_weak(old, (old & 0xFFFF0000u) | (flags & 0xFFFFu))) {
    }
}

void SLMData::setTransform(const Transform& t)
{
    transform.store(t);
    markDisplayParametersChanged();
}

void SLMData::setGamma(float g)
{
    gamma.store(g);
    markDisplayParametersChanged();
}

void SLMData::setCyclicShift(float shift)
{
    cyclicShift.store(shift);
    markDisplayParametersChanged();
}

void SLMData::markDisplayParametersChanged()
{
    changeCount.fetch_add(1);
    // An unbound handle only has its count bumped; no redraw is queued for it.
    if (boundToCanvas())
        queueProcessRenderCommand(RenderCommand{nullptr, RenderCommand::DataHandleChanged});
}

void SLMData::setState(State s)
{
    // A Visible handle entering Visible again changes nothing: its time stamps, its snapshot and
    // the waiters stay as they are.
    if (s == Visible && state.load() == Visible)
        return;
    const uint32_t t = now();
    // Entering Rendering clears the times of the later states, so the way of this draw to the
    // screen is timed afresh.
    if (s == Rendering) {
        stateTimes[WaitingToBecomeVisible].store(0);
        stateTimes[Visible].store(0);
    } else if (s == Visible && firstVisibleTime.load() == 0) {
        firstVisibleTime.store(t);
    }
    state.store(s);
    if (s >= 0 && s < StateCount)
        stateTimes[s].store(t);
    // The snapshot is copied under the spin lock, so stateTimesAtLastVisible returns one
    // consistent set.
    if (s == Visible) {
        std::lock_guard<BitSpinLock> lock(visibleTimesLock_);
        for (int each = 0; each < StateCount; ++each)
            timesAtLastVisible_[size_t(each)] = stateTimes[size_t(each)].load();
    }
    if (s == ReadyToRender)
        answerWaiter(ReadyWaiter, NoError);
    else if (s == Visible)
        answerWaiter(VisibleWaiter, NoError);
    else if (s == Finished)
        answerWaiter(FinishedWaiter, NoError);
}

void SLMData::setError(ErrorCode code)
{
    // The code first, so that whoever sees Error also sees its code.
    errorCode.store(code);
    state.store(Error);
    // Every slot gets the code, so each thread in waitForState returns it.
    for (int slot = 0; slot < WaiterSlotCount; ++slot)
        answerWaiter(slot, code);
}

void SLMData::enterWaitingForRendering()
{
    const int32_t current = state.load();
    // A handle still in WaitingForTransfer keeps that state and its times.
    if (current == WaitingForTransfer)
        return;
    // A handle already past ReadyToRender loses the times and the Visible snapshot of its earlier
    // show, so they describe only the new show.
    if (current > ReadyToRender) {
        for (State later : {Rendering, WaitingToBecomeVisible, Visible, Finished})
            stateTimes[later].store(0);
        firstVisibleTime.store(0);
        std::lock_guard<BitSpinLock> lock(visibleTimesLock_);
        timesAtLastVisible_.fill(0);
    }
    state.store(WaitingForRendering);
    stateTimes[WaitingForRendering].store(now());
}

std::array<uint32_t, SLMData::StateCount> SLMData::stateTimesAtLastVisible() const
{
    std::lock_guard<BitSpinLock> lock(visibleTimesLock_);
    return timesAtLastVisible_;
}

void SLMData::releasePixelMemoryOnce()
{
    if (pixelMemoryReleased.load())
        return;
    releasePixelMemory();
    pixelMemoryReleased.store(true);
}

void SLMData::answerWaiter(int slot, ErrorCode code)
{
    std::lock_guard<std::mutex> lock(waiterMutex_);
    if (std::promise<ErrorCode>* waiter = waiters_[slot]) {
        waiter->set_value(code);
        waiters_[slot] = nullptr;
        waiterLeft_.notify_all();
    }
}

SLMData::ErrorCode SLMData::waitForState(State target, std::chrono::milliseconds timeout)
{
    // Error is 13, above every target, so an errored handle answers at once with its code. A
    // reached state answers with the stored code, 0 unless an error was set.
    if (state.load() >= target)
        return ErrorCode(errorCode.load());
    int slot;
    switch (target) {
    case ReadyToRender: slot = ReadyWaiter; break;
    case Visible: slot = VisibleWaiter; break;
    case Finished: slot = FinishedWaiter; break;
    default: return ErrorInvalidArgument;
    }
    // Only a running render thread moves a handle on; without one the wait
    // could only run out.
    if (!dataHandlesCanProgress())
        return ErrorWaitTimedOut;

    std::promise<ErrorCode> promise;
    std::future<ErrorCode> answer = promise.get_future();
    std::unique_lock<std::mutex> lock(waiterMutex_);
    // Counted before the wait for the slot, so the destructor also waits for a thread that is only
    // queued.
    ++waitingThreads_;
    // Queue behind the thread that holds the slot; it leaves when answered or
    // timed out.
    waiterLeft_.wait(lock, [&] { return destroying_ || waiters_[slot] == nullptr; });

    ErrorCode result;
    if (destroying_) {
        result = ErrorInvalidHandle;
    } else {
        // The promise lives on this stack. Every path below clears the slot while it still points
        // here before returning.
        waiters_[slot] = &promise;
        // A state reached before the slot was ours answered nobody: test again.
        if (state.load() >= target) {
            waiters_[slot] = nullptr;
            result = ErrorCode(errorCode.load());
        } else {
            lock.unlock();
            // Waits without the lock so that setState, setError and the destructor can take it to
            // answer. The wait returns on the answer or at the time-out.
            answer.wait_for(timeout);
            lock.lock();
            // Cleared only if still ours: after an answer the slot is null, or a queued thread may
            // already hold it.
            if (waiters_[slot] == &promise)
                waiters_[slot] = nullptr;
            // Answers are given under the lock, so this sees every answer.
            result = answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? answer.get()
                                                                                           : ErrorWaitTimedOut;
        }
    }
    // Leaving wakes the threads queued for the slot and a destructor waiting for the count to
    // reach 0.
    --waitingThreads_;
    waiterLeft_.notify_all();
    return result;
}

int SLMData::waitingThreads() const
{
    std::lock_guard<std::mutex> lock(waiterMutex_);
    return waitingThreads_;
}

void SLMData::copyDisplayParameters(SLMData& destination, const SLMData& source)
{
    // Each field is copied on its own, so a source that changes meanwhile can give a mix of old
    // and new values.
    destination.phaseWrap.exchange(source.phaseWrap.load());
    destination.durationInFrames.exchange(source.durationInFrames.load());
    destination.showFlags.exchange(source.showFlags.load());
    destination.transform.exchange(source.transform.load());
    // One beam lock at a time.
    destination.setBeam(source.beam());
    destination.gamma.exchange(source.gamma.load());
    destination.cyclicShift.exchange(source.cyclicShift.load());
    std::shared_ptr<ColorTable> none;
    // Compares with an empty pointer, so the source's table is copied only when the destination
    // has none. A table already set on the destination stays.
    std::atomic_compare_exchange_strong(&destination.colorTable_, &none, source.colorTable());
    // One change count and one redraw request cover the whole copy, since the exchanges above
    // count nothing.
    destination.markDisplayParametersChanged();
}
