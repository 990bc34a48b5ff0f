/*
 * Starts the display process on the simulated SLM, with its home and display files in `folder` and
 * a free loopback port, and connects a configured SDK client to it; when the client cannot connect
 * or configure, it prints the process's output and returns a null client.
 */
#include "served.h"

#include "support/loopback_client.h"
#include "support/program_folder.h"

#include <cstdio>
#include <string>
#include <utility>

namespace fs = std::filesystem;

Served served(const fs::path& folder)
{
    const uint16_t port = unused_loopback_port();
    fs::create_directories(folder);
    pixolune_process::setup how;
    how.home = folder / "home";
    how.simulated_displays = simulated_slm::write(folder);
    how.arguments = {"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query};
    // Only the lines that are always written: debug lines would be measured too.
    how.debug_logging = false;
    auto process = std::make_unique<pixolune_process>(fromProgramFolder(PIXOLUNE_PROCESS_EXECUTABLE), how);
    auto sdk = sdk_client::connect(port, patience);
    if (!sdk || !sdk->configure()) {
        std::fprintf(stderr, "process_bench: the process does not serve\n%s", process->output().c_str());
        return {std::move(process), nullptr};
    }
    // The same patience first bounds the connection and then each answer on the link.
    sdk->set_patience(patience);
    return {std::move(process), std::move(sdk)};
}
