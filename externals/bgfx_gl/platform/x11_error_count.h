#pragma once
// X errors of a connection counted instead of logged, for a connection whose
// owner finds out itself what failed (the window presenter's).

#include <atomic>
#include <cstdint>

struct _XDisplay;

namespace bgfx_gl::detail {

// From now on the errors of `display` go to `count`; null logs them again.
void countXErrorsOf(_XDisplay* display, std::atomic<uint32_t>* count);

} // namespace bgfx_gl::detail
