#pragma once
// The frames presented in the main window (the SLM window) so far: a frame
// that drew only into other windows or offscreen targets is not one of them.

#include <cstdint>

namespace bgfx_gl {

// Any thread.
uint64_t mainWindowPresents();

} // namespace bgfx_gl
