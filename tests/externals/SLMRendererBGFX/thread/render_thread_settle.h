#pragma once
// Returns once the render thread has run every command queued before: a show
// to a canvas that cannot exist is answered when the thread takes it.

#include "data/slm_data_bgfx.h"
#include "thread/slm_thread_render.h"

#include <chrono>
#include <future>

inline bool settle(SLMThreadRender& thread)
{
    SLMDataRef probe = SLMDataBGFX::createForShader(1, 1, 1, 0, 0, 0);
    SLMDataStateWaiter waiter(probe.get());
    std::future<SLMData::ErrorCode> answer = waiter.promise.get_future();
    return thread.queueCommand(RenderCommand{&waiter, RenderCommand::ShowDataHandle}) &&
           answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}
