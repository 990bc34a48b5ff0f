#pragma once
// Ends a program that a test helper started and owns (a window manager, an
// X server) by its pid: asked by SIGTERM, killed when it has not ended
// within 10 s, and reaped, every wait bounded.

#include "support/eventually.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

inline void endChild(pid_t pid)
{
    const auto reaped = [pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; };
    constexpr auto patience = std::chrono::seconds(10);
    constexpr auto pause = std::chrono::milliseconds(10);
    ::kill(pid, SIGTERM);
    if (!eventually(reaped, patience, pause)) {
        ::kill(pid, SIGKILL);
        eventually(reaped, patience, pause);
    }
}
