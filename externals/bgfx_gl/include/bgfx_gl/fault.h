#pragma once
// Test seam: makes the OpenGL context fail to come up, as on a machine whose
// X server offers none, so callers' handling of that failure can be tested.

namespace bgfx_gl {

// While true, every context creation fails as if the X server refused it.
void refuseContexts(bool refuse);

} // namespace bgfx_gl
