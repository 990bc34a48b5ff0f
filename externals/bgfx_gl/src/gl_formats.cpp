/*
 * Maps each texture format to its GL internal format, upload format, type and bytes per pixel.
 * RGBA16F, for example, has 4 channels of 2 bytes, so 8 bytes per pixel.
 */
#include "gl_formats.h"

namespace bgfx::detail {

namespace {

// Rows are indexed by the enum value, so their order must match the enum's declaration order.
const GlFormat kFormats[TextureFormat::Count] = {
    /* Unknown */ {0, 0, 0, 0},
    /* R8 */ {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
    /* R32F */ {GL_R32F, GL_RED, GL_FLOAT, 4},
    /* RGB8 */ {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3},
    /* RGBA8 */ {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    /* RGBA16F */ {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8},
    /* RGBA32F */ {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16},
    /* D24S8 */ {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4},
};

} // namespace

const GlFormat& glFormat(TextureFormat::Enum format)
{
    return format > TextureFormat::Unknown && format < TextureFormat::Count ? kFormats[format]
                                                                            : kFormats[TextureFormat::Unknown];
}

} // namespace bgfx::detail
