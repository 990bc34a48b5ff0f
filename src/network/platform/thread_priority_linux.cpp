/*
 * Maps priority codes to nice values, and sets or reads them with setpriority and getpriority on
 * one Linux thread id.
 */
#include "thread_priority.h"

#include "process/support/log.h"

#include <cerrno>
#include <cstring>
#include <sys/resource.h>

namespace quorvel::platform {

int nice_for_priority(int priority_code)
{
    // Code 3 (normal), code 0 and unknown codes all fall to the default of 0.
    switch (priority_code) {
    case 1:
        return -10;
    case 2:
        return -5;
    case 4:
        return 5;
    default:
        return 0;
    }
}

void set_thread_nice(pid_t thread_id, int nice)
{
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread_id), nice) != 0 && debug_logging) {
        log_entry(log_level::warning)
            .append(L"Cannot set thread priority ")
            .append(nice)
            .append(L": ")
            .append(std::strerror(errno));
    }
}

int thread_nice(pid_t thread_id)
{
    // getpriority can return -1 as a real nice value, so a cleared errno lets the caller tell that
    // value from a failure.
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread_id));
}

} // namespace quorvel::platform
