#pragma once
// How the process ends. The SDK library reads the exit code to learn why.

enum process_exit_code : int {
    // The process loop thread's server ended normally.
    exit_served = 0,
    // The process loop thread's server accepted no client.
    exit_no_client = 1,
    exit_negative_instance = 20,
    // No usable "-port" (after a message box).
    exit_no_port = 30,
    // No device was chosen; the reduced server has ended, whatever its result.
    exit_no_device = 40,
    // The renderer could not start on the graphics API (after a message box).
    exit_graphics_api_not_supported = 51,
    exit_graphics_api_no_window = 52,
    exit_graphics_api_no_context = 53,
};
