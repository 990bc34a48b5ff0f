#pragma once
// The two ways the process serves the SDK link: on the process loop thread
// when a device was chosen, and on the main thread when none was. Both let
// the tray's "Close SLM Window" end serving while they run.

#include "network/connection.h"

#include <atomic>
#include <cstdint>

class SLMManagerProcess;
class TrayIcon;

// Serves until process action 0 or the tray's quit; message 160 goes out
// when the last message executed was process action 2. 0 after serving, 1
// when no client could be accepted.
int32_t serve_process(SLMManagerProcess& manager, int32_t port, TrayIcon& tray);

// Serves on the main thread until the client has configured itself
// (message 20, answered with zeros), quit with process action 0, or the
// tray's quit. Executions here never wait for the render thread.
void serve_without_device(SLMManagerProcess& manager, int32_t port, TrayIcon& tray);

// The handlers given to connection::serve; `link` is a connection_process.
void handle_message(quorvel::network::connection& link, ::message& message, std::atomic<uint8_t>& quit);
void handle_message_without_device(quorvel::network::connection& link, ::message& message,
                                   std::atomic<uint8_t>& quit);
