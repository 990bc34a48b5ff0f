/*
 * Implements the render command queue as a mutex-guarded deque with a condition variable that
 * wakes the taker. It also keeps a process-wide slot through which any thread reaches the queue
 * the render thread has published. queueCommand decides where a command goes or whether it is
 * dropped; the take functions only remove from the front. The slot sits behind a shared mutex, and
 * queueing holds it shared. Setting or withdrawing the queue therefore waits until every queueing
 * call in progress has returned. The same slot also counts renderers for dataHandlesCanProgress.
 */
#include "render_command_queue.h"

#include <algorithm>
#include <shared_mutex>

bool RenderCommandQueue::queueCommand(const RenderCommand& command)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (command.type == RenderCommand::GrabData || command.type == RenderCommand::GetShownDataHandle) {
            // Pushed to the front so that grabs and queries are answered before pending draws, and
            // never dropped as repeats. Several of them waiting at once run newest first.
            commands_.push_front(command);
        } else {
            // For example, a DataHandleChanged with a null payload is dropped while an equal one
            // waits anywhere in the queue. A ShowDataHandle is dropped only when the last queued
            // command has the same waiter pointer.
            const bool repeat = RenderCommand::bringsUpToDate(command.type)
                                    ? std::find(commands_.begin(), commands_.end(), command) != commands_.end()
                                    : !commands_.empty() && commands_.back() == command;
            if (repeat)
                return false;
            commands_.push_back(command);
        }
    }
    // Outside the lock: a render thread woken under it would only block on
    // the mutex again, a second sleep and wake-up for both threads.
    queued_.notify_one();
    return true;
}

bool RenderCommandQueue::popCommand(RenderCommand& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (commands_.empty())
        return false;
    out = commands_.front();
    commands_.pop_front();
    return true;
}

bool RenderCommandQueue::waitForCommand(RenderCommand& out, std::chrono::steady_clock::duration timeout)
{
    return takeFirstIf(out, [](const RenderCommand&) { return true; }, timeout);
}

bool RenderCommandQueue::takeFirstIf(RenderCommand& out, const std::function<bool(const RenderCommand&)>& accepted,
                                     std::chrono::steady_clock::duration timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // With a predicate, wait_for returns false only when the queue is still empty at the time-out.
    // A first command that is not accepted stays queued.
    if (!queued_.wait_for(lock, timeout, [this] { return !commands_.empty(); }) || !accepted(commands_.front()))
        return false;
    out = commands_.front();
    commands_.pop_front();
    return true;
}

namespace {

struct ProcessQueue {
    std::shared_mutex mutex;
    RenderCommandQueue* queue = nullptr;
    int renderers = 0;
};

ProcessQueue& processQueue()
{
    static ProcessQueue instance;
    return instance;
}

} // namespace

void setProcessRenderCommandQueue(RenderCommandQueue* queue)
{
    std::unique_lock<std::shared_mutex> lock(processQueue().mutex);
    processQueue().queue = queue;
}

void withdrawProcessRenderCommandQueue(RenderCommandQueue* queue)
{
    std::unique_lock<std::shared_mutex> lock(processQueue().mutex);
    if (processQueue().queue == queue)
        processQueue().queue = nullptr;
}

bool queueProcessRenderCommand(const RenderCommand& command)
{
    std::shared_lock<std::shared_mutex> lock(processQueue().mutex);
    // The shared lock is held across queueCommand, so a withdraw, which needs the exclusive lock,
    // cannot return while a command is going into the old queue.
    return processQueue().queue && processQueue().queue->queueCommand(command);
}

void addProcessRenderer()
{
    std::unique_lock<std::shared_mutex> lock(processQueue().mutex);
    ++processQueue().renderers;
}

void removeProcessRenderer()
{
    std::unique_lock<std::shared_mutex> lock(processQueue().mutex);
    --processQueue().renderers;
}

bool dataHandlesCanProgress()
{
    std::shared_lock<std::shared_mutex> lock(processQueue().mutex);
    // True with no renderers at all or with a published queue. It is false only for a renderer
    // whose render loop is not running.
    return processQueue().renderers == 0 || processQueue().queue;
}
