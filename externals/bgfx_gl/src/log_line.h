#pragma once
// The layer's own log lines, written through the function its user handed over.

#include <bgfx_gl/log_function.h>

#include <string>

namespace bgfx_gl::detail {

enum LogLevel : uint32_t { logInformation = 0, logWarning = 1, logError = 2 };

// A null function leaves the one handed over before.
void setLogFunction(LogFunction log);

// Nothing is written before a function was handed over.
void logLine(LogLevel level, bool debug, const std::string& text);

} // namespace bgfx_gl::detail
