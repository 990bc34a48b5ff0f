#pragma once
// A render thread on the recording layer, driven the way the renderer drives
// it: shows bind their handle and queue a waiter, settle() returns once every
// command queued before has run.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "recording_layer.h"
#include "recording_passes.h"
#include "render_thread_settle.h"

#include "data/show_data_handles_payload.h"
#include "thread/slm_thread_render.h"

#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class RenderThreadTest : public DataHandleTest {
protected:
    struct Show {
        std::unique_ptr<SLMDataStateWaiter> waiter;
        std::future<SLMData::ErrorCode> answer;
    };

    void SetUp() override
    {
        DataHandleTest::SetUp();
        recording_layer::reset();
        recording_layer::setInitResult(true);
    }
    void TearDown() override
    {
        thread.reset();
        shows.clear();
        DataHandleTest::TearDown();
    }

    // True when the thread started on a back buffer of that size.
    bool start(uint32_t width = 640, uint32_t height = 480, bool offscreen = false)
    {
        thread = std::make_unique<SLMThreadRender>(nullptr, [this, offscreen](SLMThreadRender& owner) {
            auto made = std::make_unique<RecordingPasses>(owner);
            made->offscreenWanted = offscreen;
            passes = made.get();
            return made;
        });
        bgfx::Init init;
        init.resolution.width = width;
        init.resolution.height = height;
        thread->setInitialization(init, SLMRenderer3D::OpenGL);
        if (showJoinWait)
            thread->setShowJoinWait(*showJoinWait);
        thread->start(quorvel::threadex::normal, "render");
        return eventually([&] { return thread->initResult() != SLMThreadRender::InitPending; }) &&
               thread->initResult() == SLMThreadRender::InitDone;
    }

    // As the renderer's open does; waits until the thread has taken the size.
    bool openSlmWindow(int32_t width, int32_t height, bool shown = true)
    {
        thread->slmWindow.setPendingRect(NativeRect{0, 0, width, height});
        thread->slmWindowShown.store(shown ? 1 : 0);
        thread->queueCommand(command(RenderCommand::SlmWindowChanged));
        return settle();
    }

    bool settle() { return ::settle(*thread); }

    // Binds the handle to the canvas (unless bound) and queues its show.
    Show& show(const SLMDataRef& handle, int32_t canvas)
    {
        uint8_t none = SLMData::NoCanvas;
        handle->canvas.compare_exchange_strong(none, uint8_t(canvas));
        shows.push_back(Show{std::make_unique<SLMDataStateWaiter>(handle.get()), {}});
        Show& made = shows.back();
        made.answer = made.waiter->promise.get_future();
        thread->queueCommand(RenderCommand{made.waiter.get(), RenderCommand::ShowDataHandle});
        return made;
    }

    // A handle that is ready to be drawn for `duration` frames.
    static SLMDataRef readyHandle(uint32_t id, int32_t duration = 1)
    {
        SLMDataRef handle = SLMDataBGFX::createForShader(1, 8, 8, 0, id, 10);
        handle->durationInFrames.store(duration);
        return handle;
    }

    static RenderCommand command(int32_t type, void* payload = nullptr) { return RenderCommand{payload, type}; }

    static bool answered(std::future<SLMData::ErrorCode>& answer, SLMData::ErrorCode code)
    {
        return answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready && answer.get() == code;
    }

    std::vector<std::set<bgfx::ViewId>> framesSince(size_t mark)
    {
        const auto all = recording_layer::frames();
        return std::vector<std::set<bgfx::ViewId>>(all.begin() + std::min(mark, all.size()), all.end());
    }

    // Given to the threads that start() makes; their own wait when not set.
    std::optional<std::chrono::milliseconds> showJoinWait;
    std::unique_ptr<SLMThreadRender> thread;
    RecordingPasses* passes = nullptr;
    // Outlive the thread, which may still answer them.
    std::deque<Show> shows;
};
