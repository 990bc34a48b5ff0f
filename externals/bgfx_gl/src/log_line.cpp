/*
 * Keeps the user's log function in an atomic, read once per line so that the null check and the
 * call see the same function.
 */
#include "log_line.h"

#include <atomic>

namespace bgfx_gl::detail {

namespace {

std::atomic<LogFunction> s_log{nullptr};

} // namespace

void setLogFunction(LogFunction log)
{
    if (log)
        s_log = log;
}

void logLine(LogLevel level, bool debug, const std::string& text)
{
    if (const LogFunction log = s_log)
        log(level, debug, text.c_str());
}

} // namespace bgfx_gl::detail
