#pragma once
// The render thread's command queue: any thread queues, the render thread
// takes. Grabs and shown-handle queries jump the queue; an exact repeat of
// the last queued command is dropped, and so is a command that brings the
// picture up to date while an equal one waits anywhere in the queue (the
// change it announces is drawn by that one's pass), so that changes sent
// faster than frames come never pile up ahead of a show.
//
// Ownership: a command that is dropped (queueCommand or
// queueProcessRenderCommand returns false) was never queued and still owns
// its payload. The caller releases it (takeDataHandlePayload,
// takeShowDataHandles) and must not wait for an answer to it.

#include "render_command.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class RenderCommandQueue {
public:
    // False when the command was dropped as a repeat.
    bool queueCommand(const RenderCommand& command);
    // False, leaving `out` as it was, when the queue is empty.
    bool popCommand(RenderCommand& out);
    // Takes the first command, waiting up to `timeout` for one to arrive.
    bool waitForCommand(RenderCommand& out, std::chrono::steady_clock::duration timeout);
    // Takes the first command when `accepted` says so, waiting up to
    // `timeout` for one to arrive; false, leaving the queue as it is, when
    // none came or the first was not accepted.
    bool takeFirstIf(RenderCommand& out, const std::function<bool(const RenderCommand&)>& accepted,
                     std::chrono::steady_clock::duration timeout);

private:
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<RenderCommand> commands_;
};

// The process-wide queue: the render thread publishes its queue while its
// loop runs and withdraws it before the loop ends. Once the clearing or
// withdrawing call returns, no thread queues into the old queue any more.
void setProcessRenderCommandQueue(RenderCommandQueue* queue);
// Clears it when it is `queue`, and leaves a queue published since alone.
void withdrawProcessRenderCommandQueue(RenderCommandQueue* queue);

// Queues through the process-wide queue; false (dropped) while there is none.
bool queueProcessRenderCommand(const RenderCommand& command);

// Renderers of the process, counted from construction to destruction. While
// one exists and no render thread has published its queue (a process
// without device never starts one), nothing can move a data handle on.
void addProcessRenderer();
void removeProcessRenderer();
// False only then: a wait for a handle's state could only run out.
bool dataHandlesCanProgress();
