#pragma once
// The process once its options have been checked, on the main thread:
//
//   DeviceSelectionResult selection{};
//   const bool chosen = choose_device(options, selection, tray);
//   ... construct the renderer ...
//   return chosen ? serve_with_device(selection, renderer, options, tray)
//                 : serve_no_device(selection, renderer, options.port, tray);
//
// The renderer, the tray icon and the Qt application go afterwards, in this
// order. The detected devices are released on every way out.

#include "command_line.h"
#include "moniselect/src/lib/ui/device_selection_result.h"

#include <cstdint>

class ProcessLoopThread;
class SLMRenderer3D;
class TrayIcon;

// Runs the device selection with the command line's query, adapter selector
// and "-nogui". With a device, hands it and its detection to the tray icon,
// refreshes the tool tip and waits until no detection pass runs. True with a
// device.
bool choose_device(const process_options& options, DeviceSelectionResult& selection, TrayIcon& tray);

// Initialises the renderer on the chosen device (the graphics API of
// "-gapi" unless that is 0, else the selection's), opens the SLM screen and
// serves the SDK link on the process loop thread while the main loop runs;
// then shuts down in order. The exit code: the server's result, or 51-53
// when the renderer could not start.
int serve_with_device(DeviceSelectionResult& selection, SLMRenderer3D& renderer, const process_options& options,
                      TrayIcon& tray);

// Serves the reduced server on the main thread on a renderer that is never
// initialised; exit_no_device whatever serving gave.
int serve_no_device(DeviceSelectionResult& selection, SLMRenderer3D& renderer, uint16_t port, TrayIcon& tray);

// Passes Qt's events and lets the tray delete its hidden dialogs every 10 ms
// until the thread's body has finished, however late it begins to run.
void run_main_loop(const ProcessLoopThread& thread, TrayIcon& tray);
