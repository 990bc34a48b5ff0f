#pragma once
// The process's side of the SDK link: executes every message against the SLM
// manager, the renderer behind it, the registry of data handles and the tray
// icon, and answers the client where a message asks for it.

#include "message_connection.h"

#include <atomic>
#include <cstdint>

class SLMData;
class SLMManager;
class SLMRenderer3D;
class TrayIcon;

class connection_process : public connection {
public:
    // The manager's renderer must be an SLMRenderer3D.
    connection_process(SLMManager& manager, TrayIcon& tray);
    ~connection_process() override;

    // Serves one client (see connection::serve, frames waited for without
    // limit) while the tray's quit hook can end serving from another thread.
    // True only when no client could be accepted.
    bool serve_with_quit_hook(int32_t port, const handler& handle);

    // Sends message 120 about `id`: the handle's state or, without a handle,
    // error 12. `code` replaces a handle's error code of 0.
    uint8_t send_datahandle_state(const SLMData* handle, uint32_t id, int32_t code);
    // The same after a show that ended with `code`
    // (message_datahandle_update_data_v1::fill_from_shown_handle).
    uint8_t send_shown_state(const SLMData* handle, uint32_t id, int32_t code);

    SLMManager& manager;
    SLMRenderer3D& renderer;
    TrayIcon& tray;
    // Set by process action 2 and cleared before every execution: message
    // 160 goes out when serving ends while it is set. Serving thread only.
    bool announce_quit = false;

private:
    // The quit hook's body, on the thread that quits.
    void quit_from_tray();
    uint8_t send_state(const SLMData* handle, uint32_t id, int32_t code, bool after_show);

    std::atomic<bool> serving_ended_{false};
};
