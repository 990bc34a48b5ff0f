/*
 * Serves the SDK link through connection_process::serve_with_quit_hook with one of two handlers.
 * Each handler executes the message first and then sets quit on process action 0; the no-device
 * handler also sets it on message_config_slm_v1. After serving, serve_process sends the quit
 * message if the last executed message left announce_quit set.
 */
#include "process_server.h"

#include "messages/connection_process.h"
#include "process/support/log.h"
#include "slm_manager_process.h"

namespace {

bool is_quit_action(const ::message& message)
{
    return message.id == message_process_action_v1::message_id &&
           static_cast<const message_process_action_v1&>(message).action == 0;
}

// Executes with announce_quit cleared first, so that it holds only while
// process action 2 is the last message executed.
connection_process& execute(quorvel::network::connection& link, ::message& message, std::atomic<uint8_t>& quit)
{
    auto& process = static_cast<connection_process&>(link);
    process.announce_quit = false;
    message.execute(process, quit);
    return process;
}

} // namespace

void handle_message(quorvel::network::connection& link, ::message& message, std::atomic<uint8_t>& quit)
{
    execute(link, message, quit);
    // quit is set only after execute, so the quit action itself still runs before serving stops.
    if (is_quit_action(message))
        quit = 1;
}

void handle_message_without_device(quorvel::network::connection& link, ::message& message,
                                   std::atomic<uint8_t>& quit)
{
    execute(link, message, quit);
    log_debug(log_level::information, L"Handling message ID ", message.id, L".");
    if (message.id == message_config_slm_v1::message_id || is_quit_action(message))
        quit = 1;
}

int32_t serve_process(SLMManagerProcess& manager, int32_t port, TrayIcon& tray)
{
    log_debug(log_level::information, L"Start the server...");
    connection_process link(manager, tray);
    const bool no_client = link.serve_with_quit_hook(port, handle_message);
    if (link.announce_quit)
        link.send(message_process_quit_v1());
    link.close();
    // The quit message is sent before close so the client still receives it; 1 tells the caller
    // that no client was accepted.
    return no_client ? 1 : 0;
}

void serve_without_device(SLMManagerProcess& manager, int32_t port, TrayIcon& tray)
{
    log_debug(log_level::information, L"Processing remaining messages ...");
    connection_process link(manager, tray);
    link.serve_with_quit_hook(port, handle_message_without_device);
    link.close();
    log_debug(log_level::information, L"Stopped process after device selection was closed.");
}
