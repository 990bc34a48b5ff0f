#pragma once
// Creating data handles without a render thread: the test installs the
// process-wide render command queue and takes the commands itself.

#include "data/render_command_queue.h"
#include "data/show_data_handles_payload.h"
#include "data/slm_data_state_waiter.h"
#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "loading/data_handle_creation.h"

#include <future>
#include <vector>

class CreationTest : public DataHandleTest {
protected:
    void SetUp() override
    {
        DataHandleTest::SetUp();
        setProcessRenderCommandQueue(&queue);
    }
    void TearDown() override
    {
        takeCommands();
        setProcessRenderCommandQueue(nullptr);
        DataHandleTest::TearDown();
    }

    // The commands queued so far; upload commands give their reference back.
    std::vector<RenderCommand> takeCommands()
    {
        std::vector<RenderCommand> taken;
        RenderCommand command;
        while (queue.popCommand(command)) {
            if (command.type == RenderCommand::UploadDataHandle) {
                SLMDataRef handle;
                takeDataHandlePayload(command.payload, handle);
                command.payload = handle.get();
            }
            taken.push_back(command);
        }
        return taken;
    }

    // The one upload that was queued, as the render thread takes it.
    SLMDataRef takeUpload()
    {
        RenderCommand command;
        SLMDataRef handle;
        if (queue.waitForCommand(command, 10s) && command.type == RenderCommand::UploadDataHandle)
            takeDataHandlePayload(command.payload, handle);
        return handle;
    }

    static SLMDataBGFX& bgfx(const SLMDataRef& handle) { return static_cast<SLMDataBGFX&>(*handle); }

    static bool entered(const SLMDataRef& handle, SLMData::State state)
    {
        return handle->stateTimes[state].load() != 0;
    }

    RenderCommandQueue queue;
    TextureSupport textures;  // no float textures, no known maximum size
};
