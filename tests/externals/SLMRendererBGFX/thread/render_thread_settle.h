#pragma once
// Returns once the render thread has run every command queued before, their
// pass included: a show to a canvas that cannot exist is answered when the
// thread takes it. A pass may carry the first such show with the redraws
// and preview changes before it; the second is taken by the next pass.

#include "data/slm_data_bgfx.h"
#include "thread/slm_thread_render.h"

#include <chrono>
#include <future>

inline bool settle(SLMThreadRender& thread)
{
    SLMDataRef probe = SLMDataBGFX::createForShader(1, 1, 1, 0, 0, 0);
    SLMDataStateWaiter first(probe.get()), second(probe.get());
    std::future<SLMData::ErrorCode> firstAnswer = first.promise.get_future(),
                                    secondAnswer = second.promise.get_future();
    return thread.queueCommand(RenderCommand{&first, RenderCommand::ShowDataHandle}) &&
           thread.queueCommand(RenderCommand{&second, RenderCommand::ShowDataHandle}) &&
           secondAnswer.wait_for(std::chrono::seconds(10)) == std::future_status::ready &&
           firstAnswer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
