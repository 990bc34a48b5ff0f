#pragma once
// Ends a program that a test helper started and owns (a window manager, an
// X server) by its pid: asked by SIGTERM, killed when it has not ended
// within 10 s, and reaped, every wait bounded. A pid that names no single
// process (0 or below: kill() would signal a whole group, or every process
// the test may signal) is left alone.

#include "support/eventually.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

inline void endChild(pid_t pid)
{
    if (pid <= 0)
        return;
    const auto reaped = [pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; };
    constexpr auto patience = std::chrono::seconds(10);
    constexpr auto pause = std::chrono::milliseconds(10);
    ::kill(pid, SIGTERM);
    if (!eventually(reaped, patience, pause)) {
        ::kill(pid, SIGKILL);
        eventually(reaped, patience, pause);
    }
}
