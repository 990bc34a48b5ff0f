#pragma once
// How each texture format is stored, uploaded and read back in OpenGL.

#include <bgfx/bgfx.h>

#include <epoxy/gl.h>

namespace bgfx::detail {

struct GlFormat {
    GLenum internalFormat; // 0: not a texture format
    GLenum format;
    GLenum type;
    uint32_t bytesPerPixel;
};

// Unknown and out-of-range formats give internalFormat 0.
const GlFormat& glFormat(TextureFormat::Enum format);

} // namespace bgfx::detail
