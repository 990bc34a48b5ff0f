#include "connection_process.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "SLMRendererBGFX/slm_manager.h"
#include "ui/tray_icon.h"

#include <chrono>
#include <thread>

namespace {

// How often the quit hook asks again while serving does not listen yet.
constexpr std::chrono::milliseconds quit_retry_interval{1};

} // namespace

connection_process::connection_process(SLMManager& manager, TrayIcon& tray)
    : manager(manager), renderer(dynamic_cast<SLMRenderer3D&>(*manager.renderer)), tray(tray)
{
}

connection_process::~connection_process() = default;

bool connection_process::serve_with_quit_hook(int32_t port, const handler& handle)
{
    serving_ended_ = false;
    tray.quitHook.install([this] { quit_from_tray(); });
    const bool failed = serve(port, handle, -1);
    serving_ended_ = true;
    // Waits for a quit that is running, so none reaches this connection later.
    tray.quitHook.withdraw();
    return failed;
}

void connection_process::quit_from_tray()
{
    // serve() clears `quit` when it starts and has nothing that stop() could
    // interrupt until its acceptor is set up: a quit in between would be lost
    // and serving would wait for a client. Ask until stop() reaches serving or
    // serving has returned; serving is never more than a few steps away.
    for (;;) {
        quit = 1;
        if (stop() || serving_ended_)
            return;
        std::this_thread::sleep_for(quit_retry_interval);
    }
}

uint8_t connection_process::send_datahandle_state(const SLMData* handle, uint32_t id, int32_t code)
{
    message_datahandle_update_data_v1 state;
    if (handle) {
        state.fill_from_handle(*handle);
        // A handle in Error that the renderer could not register has no id;
        // the client waits for an answer about its own.
        state.handle_id = id;
        if (code != SLMData::NoError && state.error_code == SLMData::NoError)
            state.error_code = static_cast<uint8_t>(code);
    } else {
        state.handle_id = id;
        state.error_code = SLMData::ErrorInvalidHandle;
    }
    return send(state);
}
