#include "exit_guard.h"

#include "process/support/log.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> guarding{false};

void end_at_once()
{
    if (!guarding.load())
        return;
    log_entry(log_level::error).append(L"The process was asked to exit while it served: it ends at once with 1.");
    ::_exit(1);
}

} // namespace

exit_guard::exit_guard()
{
    static const bool registered = std::atexit(end_at_once) == 0;
    guarding = registered;
}

exit_guard::~exit_guard()
{
    guarding = false;
}
