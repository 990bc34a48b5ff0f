#pragma once
// The textures that the rendering layer keeps for reuse after their handles
// were destroyed (at most 256 MiB, none after shut-down).

namespace bgfx_gl {

// Asks the rendering layer to delete the textures it keeps for reuse, for
// memory that is short; any thread. The thread that renders does it at its
// next texture creation or destruction.
void releaseIdleTextures();

} // namespace bgfx_gl
