#pragma once
// Thread priorities are per-thread nice values on Linux.

#include <sys/types.h>

namespace quorvel::platform {

// Nice value of a threadex priority code: time-critical -10, highest -5,
// normal 0, lowest +5; unknown codes are normal.
int nice_for_priority(int priority_code);

// A refused change (no privilege) is logged at debug level and ignored.
void set_thread_nice(pid_t thread_id, int nice);

// The thread's current nice value.
int thread_nice(pid_t thread_id);

} // namespace quorvel::platform
