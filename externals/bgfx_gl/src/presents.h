#pragma once
// The layer's side of the present count (bgfx_gl/presents.h).

namespace bgfx::detail {

void countMainWindowPresent();

} // namespace bgfx::detail
