#pragma once
// The display process on the simulated SLM and its client on the SDK link,
// as a client application drives it.

#include "support/pixolune_process.h"
#include "support/sdk_client.h"

#include <chrono>
#include <filesystem>
#include <memory>

// How long the client waits for an answer on the link.
inline constexpr std::chrono::seconds patience{60};
// The simulated SLM's refresh rate.
inline constexpr double refreshRate = 60.0;

// The display process and its configured client; the client is null when
// the process does not serve.
struct Served {
    std::unique_ptr<pixolune_process> process;
    std::unique_ptr<sdk_client> sdk;
};

// The process on the simulated SLM with its home in `folder`.
Served served(const std::filesystem::path& folder);
