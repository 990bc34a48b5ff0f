/*
 * Creates and frees the renderer-wide GL objects and reports capabilities. init must run first,
 * with the context current. It makes one vertex array that stays bound, two buffers for transient
 * data and the byte alignments for pixel transfers, and checks for anisotropic filtering. shutdown
 * frees everything still in the pools, then the surfaces, samplers and shared objects. fillCaps
 * queries the driver for each format and limit.
 */
#include "gl_renderer.h"

#include "gl_formats.h"

#include <algorithm>

namespace bgfx::detail {

bool GlRenderer::init(GlxContext& glx, const std::string& displayName)
{
    glx_ = &glx;
    presenter_ = std::make_unique<WindowPresenter>(displayName);
    // Attribute state lives in one vertex array that stays bound.
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &transientVertices_);
    glGenBuffers(1, &transientIndices_);
    anisotropy_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    // An alignment of 1 keeps rows tightly packed: an RGB8 row 3 pixels wide is 9 bytes with no
    // padding to 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Any error left pending by the calls above makes init fail.
    return glGetError() == GL_NO_ERROR;
}

void GlRenderer::shutdown()
{
    programs_.forEach([this](uint16_t idx, GlProgram&) { destroyProgram(idx); });
    shaders_.forEach([this](uint16_t idx, GlShader& shader) {
        // References are forced to 1 so that a single release frees the shader whatever its count.
        shader.references = 1;
        releaseShader(idx);
    });
    uniforms_.forEach([this](uint16_t idx, GlUniform& uniform) {
        uniform.references = 1;
        releaseUniform(idx);
    });
    frameBuffers_.forEach([this](uint16_t idx, GlFrameBuffer&) { destroyFrameBuffer(idx); });
    textures_.forEach([this](uint16_t idx, GlTexture&) { destroyTexture(idx); });
    idleTextures_.clear();
    vertexBuffers_.forEach([this](uint16_t idx, GlVertexBuffer&) { destroyVertexBuffer(idx); });
    indexBuffers_.forEach([this](uint16_t idx, GlIndexBuffer&) { destroyIndexBuffer(idx); });
    // The loop ends only because dropSurface removes the entry it is given.
    while (!surfaces_.empty())
        dropSurface(surfaces_.begin()->first);
    presenter_.reset();
    for (const auto& entry : samplers_)
        glDeleteSamplers(1, &entry.second);
    samplers_.clear();
    glDeleteBuffers(1, &transientVertices_);
    glDeleteBuffers(1, &transientIndices_);
    glDeleteVertexArrays(1, &vertexArray_);
    glx_ = nullptr;
}

void GlRenderer::fillCaps(Caps& caps)
{
    caps.rendererType = RendererType::OpenGL;
    caps.supported = BGFX_CAPS_SWAP_CHAIN | BGFX_CAPS_TEXTURE_BLIT | BGFX_CAPS_TEXTURE_READ_BACK;
    glx_->rendererIds(caps.vendorId, caps.deviceId);
    caps.homogeneousDepth = true;
    caps.originBottomLeft = true;
    // Unknown is skipped; formats without a GL internal format report whatever the driver answers
    // for 0.
    for (int format = TextureFormat::Unknown + 1; format < TextureFormat::Count; ++format) {
        const GLenum internalFormat = glFormat(TextureFormat::Enum(format)).internalFormat;
        GLint supported = GL_FALSE, renderable = GL_NONE;
        glGetInternalformativ(GL_TEXTURE_2D, internalFormat, GL_INTERNALFORMAT_SUPPORTED, 1, &supported);
        glGetInternalformativ(GL_TEXTURE_2D, internalFormat, GL_FRAMEBUFFER_RENDERABLE, 1, &renderable);
        // The frame-buffer flag is set only for full support, not for support with caveats.
        caps.formats[format] = (supported == GL_TRUE ? BGFX_CAPS_FORMAT_TEXTURE_2D : 0) |
                               (renderable == GL_FULL_SUPPORT ? BGFX_CAPS_FORMAT_TEXTURE_FRAMEBUFFER : 0);
    }
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    caps.limits.maxTextureSize = uint32_t(std::max(maxTextureSize, 0));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    size_t length = 0;
    // Copies at most the array's size minus one characters and always terminates; a null renderer
    // string gives an empty description.
    for (; renderer && renderer[length] && length + 1 < std::size(caps.adapterDescription); ++length)
        caps.adapterDescription[length] = static_cast<unsigned char>(renderer[length]);
    caps.adapterDescription[length] = 0;
}

} // namespace bgfx::detail
