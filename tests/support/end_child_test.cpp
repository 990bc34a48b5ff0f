// endChild with a pid that names no single child leaves every process alone.

#include "support/end_child.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs endChild(pid_of(own group)) in a child alone in a process group of its
// own, so that a signal meant for a group reaches nothing but that child.
int childExitAfter(pid_t (*pidOf)(pid_t ownGroup))
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        endChild(pidOf(::getpgrp()));
        ::_exit(0);
    }
    int status = 0;
    const bool reaped = eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                                   std::chrono::seconds(30), std::chrono::milliseconds(10));
    if (!reaped) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(EndChildTest, APidThatNamesAGroupSignalsNothing)
{
    // 0 is the caller's group, a negative pid the group it names.
    EXPECT_EQ(childExitAfter([](pid_t) { return pid_t(0); }), 0);
    EXPECT_EQ(childExitAfter([](pid_t group) { return -group; }), 0);
}

} // namespace
