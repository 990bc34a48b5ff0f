#include "connection_process.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "SLMRendererBGFX/slm_manager.h"
#include "ui/tray/tray_icon.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// How often the quit hook asks again while serving does not listen yet.
constexpr std::chrono::milliseconds quit_retry_interval{1};

// Test seam: with PIXOLUNE_QUIT_RACE_PAUSE_MS, serving begins that long
// after the quit hook is installed and the hook reaches the connection twice
// as late, so that a quit asked for before serving began meets an accepted
// client.
std::chrono::milliseconds quit_race_pause()
{
    const char* seam = std::getenv("PIXOLUNE_QUIT_RACE_PAUSE_MS");
    const long value = seam ? std::strtol(seam, nullptr, 10) : 0;
    return std::chrono::milliseconds(value > 0 && value <= 60000 ? value : 0);
}

} // namespace

connection_process::connection_process(SLMManager& manager, TrayIcon& tray)
    : manager(manager), renderer(dynamic_cast<SLMRenderer3D&>(*manager.renderer)), tray(tray)
{
}

connection_process::~connection_process() = default;

bool connection_process::serve_with_quit_hook(int32_t port, const handler& handle)
{
    serving_ended_ = false;
    tray.quitHook().install([this] { quit_from_tray(); });
    std::this_thread::sleep_for(quit_race_pause());
    const bool failed = serve(port, handle, -1);
    serving_ended_ = true;
    // Waits for a quit that is running, so none reaches this connection later.
    tray.quitHook().withdraw();
    return failed;
}

void connection_process::quit_from_tray()
{
    std::this_thread::sleep_for(2 * quit_race_pause());
    // Until serving has set up its acceptor, stop() has nothing to interrupt
    // and sets nothing. Ask until it reaches serving or serving has returned;
    // serving is never more than a few steps away.
    for (;;) {
        if (stop()) {
            // A sequence may run for minutes: serving returns once the
            // running show has ended.
            renderer.endShows();
            return;
        }
        if (serving_ended_)
            return;
        std::this_thread::sleep_for(quit_retry_interval);
    }
}

uint8_t connection_process::send_datahandle_state(const SLMData* handle, uint32_t id, int32_t code)
{
    return send_state(handle, id, code, false);
}

uint8_t connection_process::send_shown_state(const SLMData* handle, uint32_t id, int32_t code)
{
    return send_state(handle, id, code, true);
}

uint8_t connection_process::send_state(const SLMData* handle, uint32_t id, int32_t code, bool after_show)
{
    message_datahandle_update_data_v1 state;
    if (handle) {
        if (after_show)
            state.fill_from_shown_handle(*handle, code);
        else
            state.fill_from_handle(*handle, code);
        // A handle in Error that the renderer could not register has no id;
        // the client waits for an answer about its own.
        state.handle_id = id;
    } else {
        state.handle_id = id;
        state.error_code = SLMData::ErrorInvalidHandle;
    }
    return send(state);
}
