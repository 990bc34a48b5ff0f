#pragma once
// The layer writes its log lines through a function its user hands over: in
// bgfx::Init, and to prepareX11 for the X errors that come before it.

#include <cstdint>

namespace bgfx_gl {

// level: 0 information, 1 warning, 2 error. A debug line belongs to the
// user's debug log only; the function decides whether it is written. The
// text is UTF-8.
using LogFunction = void (*)(uint32_t level, bool debug, const char* text);

} // namespace bgfx_gl
