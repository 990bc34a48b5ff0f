/*
 * Creates and destroys textures, frame buffers and swap chains, copies between textures, reads
 * them back and caches sampler objects. Textures made as render targets or blit destinations are
 * stored bottom-up, and blit and readBack use glRow and a row flip so callers always see top-down
 * rows. When a single-level, top-down texture that was given data is destroyed, its GL object goes
 * into idleTextures_, and textureFor takes it for the next texture of the same shape. A pending
 * release request empties that cache first. A texture gets a new version serial when it is created
 * and each time it is blitted into.
 */
#include "gl_formats.h"
#include "gl_renderer.h"
#include "log_line.h"
#include "memory_block.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace bgfx::detail {

namespace {

constexpr TextureHandle kNoTexture = BGFX_INVALID_HANDLE;
constexpr FrameBufferHandle kNoFrameBuffer = BGFX_INVALID_HANDLE;

void refuse(const char* what)
{
    bgfx_gl::detail::logLine(bgfx_gl::detail::logError, true, what);
}

GLenum addressMode(uint32_t mode)
{
    switch (mode) {
    // Values 1 to 3 pick mirrored repeat, clamp to edge and clamp to border; 0 and any other value
    // repeat.
    case 1:
        return GL_MIRRORED_REPEAT;
    case 2:
        return GL_CLAMP_TO_EDGE;
    case 3:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Image row `row` (counted from the top) of a texture `height` rows high.
GLint glRow(const GlTexture& texture, uint32_t row, uint32_t rows)
{
    // For a bottom-up texture 100 rows high, a 1-row copy at row 10 maps to GL row 100 - 10 - 1 =
    // 89. rows is the height of the copied block, and the block's lowest GL row is returned.
    return static_cast<GLint>(texture.bottomUp ? texture.height - row - rows : row);
}

} // namespace

TextureHandle GlRenderer::createTexture(uint16_t width, uint16_t height, bool hasMips, uint16_t numLayers,
                                        TextureFormat::Enum format, uint64_t flags, const Memory* mem,
                                        uint32_t pitch)
{
    MemoryGuard guard(mem);
    const GlFormat& gl = glFormat(format);
    // An internal format of 0 marks an unknown format. Only single-layer 2D textures are made.
    if (!gl.internalFormat || width == 0 || height == 0 || numLayers > 1) {
        refuse("Texture refused: unknown format, empty size or several layers.");
        return kNoTexture;
    }
    // This is the tight row size. A pitch of 0 means the rows are packed at this size.
    const uint32_t rowBytes = width * gl.bytesPerPixel;
    if (pitch == 0)
        pitch = rowBytes;
    // The last row needs only rowBytes, not a full pitch. For example, width 10 at 4 bytes with
    // pitch 48 and 3 rows needs 48 * 2 + 40 = 136 bytes.
    if (mem && (pitch < rowBytes || mem->size < uint64_t(pitch) * (height - 1) + rowBytes)) {
        refuse("Texture refused: the data is smaller than its size and pitch need.");
        return kNoTexture;
    }

    // A pending release request is honoured before textureFor can take from the cache.
    giveIdleTexturesBackIfAsked();
    GlTexture texture;
    texture.width = width;
    texture.height = height;
    texture.format = format;
    texture.flags = flags;
    // Render targets and blit destinations are bottom-up, the row order GL renders in.
    texture.bottomUp = (flags & (BGFX_TEXTURE_RT | BGFX_TEXTURE_BLIT_DST)) != 0;
    int levels = 1;
    // Levels run down to a 1-pixel larger side. For 256 by 64 the sizes go 256, 128, and so on
    // down to 1, so levels = 9.
    if (hasMips)
        while ((std::max(width, height) >> levels) != 0)
            ++levels;
    // Every pixel of a reused texture is uploaded anew.
    texture.reusable = mem && levels == 1 && !texture.bottomUp;

    // textureFor leaves the texture bound, and the upload and mipmap calls below rely on that.
    texture.id = textureFor({width, height, format}, levels, texture.reusable);
    texture.version = newSerial();
    if (mem) {
        std::vector<uint8_t> packed;
        const uint8_t* pixels = mem->data;
        // A pitch that is a whole number of pixels becomes GL's row length, so no copy is made.
        // For example, pitch 48 at 4 bytes is 12 pixels.
        if (pitch % gl.bytesPerPixel == 0) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / gl.bytesPerPixel));
        } else {
            // Rows that are not a whole number of pixels apart: pack them.
            packed.resize(size_t(rowBytes) * height);
            for (uint32_t row = 0; row < height; ++row)
                std::memcpy(&packed[size_t(row) * rowBytes], pixels + size_t(row) * pitch, rowBytes);
            pixels = packed.data();
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, gl.format, gl.type, pixels);
        // The row length is reset so that later uploads are not read with this pitch.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (levels > 1)
            glGenerateMipmap(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Any pending GL error refuses the texture, and it is deleted rather than cached.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture.id);
        refuse("Texture refused by OpenGL.");
        return kNoTexture;
    }
    // A full pool deletes the GL texture and returns UINT16_MAX as the handle.
    const uint16_t idx = textures_.add(texture);
    if (idx == UINT16_MAX)
        glDeleteTextures(1, &texture.id);
    return {idx};
}

FrameBufferHandle GlRenderer::createFrameBuffer(uint16_t width, uint16_t height, TextureFormat::Enum format,
                                                uint64_t textureFlags)
{
    // Only the sampler bits of textureFlags are kept, and RT is added. The color texture is
    // therefore bottom-up and, having no data, never reusable.
    const TextureHandle color = createTexture(width, height, false, 1, format,
                                              (textureFlags & BGFX_SAMPLER_MASK) | BGFX_TEXTURE_RT, nullptr, 0);
    if (!isValid(color))
        return kNoFrameBuffer;
    GlFrameBuffer frameBuffer;
    frameBuffer.serial = newSerial();
    frameBuffer.color = color;
    frameBuffer.width = width;
    frameBuffer.height = height;
    glGenFramebuffers(1, &frameBuffer.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_.get(color.idx)->id, 0);
    // Completeness is checked with the new framebuffer bound; afterwards 0 is bound again.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const uint16_t idx = complete ? frameBuffers_.add(frameBuffer) : UINT16_MAX;
    // An incomplete framebuffer or a full pool frees both the framebuffer object and its color
    // texture.
    if (idx == UINT16_MAX) {
        glDeleteFramebuffers(1, &frameBuffer.fbo);
        destroyTexture(color.idx);
        refuse("Frame buffer refused: its format cannot be rendered to.");
    }
    return {idx};
}

FrameBufferHandle GlRenderer::createSwapChain(XWindowId window, uint16_t width, uint16_t height)
{
    // A window that has a swap chain was accepted then: a new size of it
    // (made before the old one goes) asks the X server nothing.
    if (!window || (!hasSwapChain(window) && !glx_->acceptsWindow(window))) {
        refuse("Swap chain refused: the window is gone or has another visual.");
        return kNoFrameBuffer;
    }
    // A swap chain gets no fbo or color texture of its own. It records the window and size, from
    // which bindSurface builds the window's surface.
    GlFrameBuffer frameBuffer;
    frameBuffer.serial = newSerial();
    frameBuffer.window = window;
    frameBuffer.width = width;
    frameBuffer.height = height;
    return {frameBuffers_.add(frameBuffer)};
}

TextureHandle GlRenderer::frameBufferTexture(FrameBufferHandle handle)
{
    const GlFrameBuffer* frameBuffer = frameBuffers_.get(handle.idx);
    return frameBuffer ? frameBuffer->color : kNoTexture;
}

GLuint GlRenderer::textureFor(const TextureShape& shape, int levels, bool reuse)
{
    // Only a reusable request takes from the cache. A taken texture already has single-level
    // storage of the same shape, so none is allocated again.
    GLuint id = reuse ? idleTextures_.take(shape) : 0;
    if (id) {
        glBindTexture(GL_TEXTURE_2D, id);
        return id;
    }
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Storage is immutable for all levels, and MAX_LEVEL keeps sampling within the allocated
    // levels.
    glTexStorage2D(GL_TEXTURE_2D, levels, glFormat(shape.format).internalFormat, shape.width, shape.height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    return id;
}

void GlRenderer::giveIdleTexturesBackIfAsked()
{
    // Reading the request flag clears it, so one request empties the cache once.
    if (idleTexturesAskedBack())
        idleTextures_.clear();
}

void GlRenderer::destroyTexture(uint16_t idx)
{
    if (GlTexture* texture = textures_.get(idx)) {
        giveIdleTexturesBackIfAsked();
        // The cached size is width * height * bytes per pixel, for example 256 * 256 * 4 = 262144.
        // keep may still delete the texture at once.
        if (texture->reusable)
            idleTextures_.keep(texture->id, {texture->width, texture->height, texture->format},
                               size_t(texture->width) * texture->height * glFormat(texture->format).bytesPerPixel);
        else
            glDeleteTextures(1, &texture->id);
        textures_.remove(idx);
    }
}

void GlRenderer::destroyFrameBuffer(uint16_t idx)
{
    if (GlFrameBuffer* frameBuffer = frameBuffers_.get(idx)) {
        // Swap chains have fbo 0, so only offscreen frame buffers delete one here.
        if (frameBuffer->fbo)
            glDeleteFramebuffers(1, &frameBuffer->fbo);
        // The window is copied first because remove destroys the frame buffer the pointer refers
        // to.
        const XWindowId window = frameBuffer->window;
        destroyTexture(frameBuffer->color.idx);
        frameBuffers_.remove(idx);
        // The window's surface and pictures stay while a swap chain of
        // another size draws into it: a resize waits for nobody.
        if (window && !hasSwapChain(window))
            dropSurface(window);
    }
}

bool GlRenderer::hasSwapChain(XWindowId window)
{
    bool found = false;
    // Scans the whole pool; once found is true it stays true.
    frameBuffers_.forEach([&](uint16_t, const GlFrameBuffer& each) { found = found || each.window == window; });
    return found;
}

void GlRenderer::blit(const Blit& blit)
{
    GlTexture* dst = textures_.get(blit.dst.idx);
    GlTexture* src = textures_.get(blit.src.idx);
    // The blit is refused when a texture is missing, the formats differ or a start corner lies
    // outside its texture. A rectangle that only runs past an edge is clipped below.
    if (!dst || !src || dst->format != src->format || blit.srcX >= src->width || blit.srcY >= src->height ||
        blit.dstX >= dst->width || blit.dstY >= dst->height) {
        refuse("Blit skipped: a texture is gone, the formats differ or the rectangle lies outside.");
        return;
    }
    // The size is clipped to what both textures hold from the start corners. For example, width 50
    // from srcX 90 in a 100-wide source gives 10.
    const uint32_t width = std::min({uint32_t(blit.width), uint32_t(src->width - blit.srcX),
                                     uint32_t(dst->width - blit.dstX)});
    const uint32_t height = std::min({uint32_t(blit.height), uint32_t(src->height - blit.srcY),
                                      uint32_t(dst->height - blit.dstY)});
    // Same row order: one copy; otherwise row by row, turning the image over.
    const uint32_t rowsPerCopy = src->bottomUp == dst->bottomUp ? height : 1;
    // With a single copy, glRow maps the whole block. When the row orders differ, each row is
    // copied on its own to its mirrored GL row.
    for (uint32_t row = 0; row < height; row += rowsPerCopy)
        glCopyImageSubData(src->id, GL_TEXTURE_2D, 0, blit.srcX, glRow(*src, blit.srcY + row, rowsPerCopy), 0,
                           dst->id, GL_TEXTURE_2D, 0, blit.dstX, glRow(*dst, blit.dstY + row, rowsPerCopy), 0, width,
                           rowsPerCopy, 1);
    // This gives the destination a new version and clears matching histories, so records that
    // sample it or draw into it stop matching earlier frames.
    blittedInto(blit.dst.idx);
}

void GlRenderer::readBack(const ReadBack& readBack)
{
    const GlTexture* texture = textures_.get(readBack.texture.idx);
    // readBack.data must hold the whole level, width * height * bytes per pixel. A null buffer or
    // a missing texture does nothing.
    if (!texture || !readBack.data)
        return;
    const GlFormat& gl = glFormat(texture->format);
    // Each mip level halves the size, but never below 1.
    const uint32_t width = std::max(1, texture->width >> readBack.mip);
    const uint32_t height = std::max(1, texture->height >> readBack.mip);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glGetTexImage(GL_TEXTURE_2D, readBack.mip, gl.format, gl.type, readBack.data);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!texture->bottomUp)
        return;
    const size_t rowBytes = size_t(width) * gl.bytesPerPixel;
    std::vector<uint8_t> row(rowBytes);
    auto* rows = static_cast<uint8_t*>(readBack.data);
    // Swaps rows from the ends inward: 5 rows swap 0 with 4 and 1 with 3, leaving row 2. A single
    // row needs no swap.
    for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), rows + top * rowBytes, rowBytes);
        std::memcpy(rows + top * rowBytes, rows + bottom * rowBytes, rowBytes);
        std::memcpy(rows + bottom * rowBytes, row.data(), rowBytes);
    }
}

GLuint GlRenderer::sampler(uint32_t flags)
{
    // Only sampler bits key the cache, so flags that differ elsewhere share one sampler object.
    flags &= BGFX_SAMPLER_MASK;
    auto found = samplers_.find(flags);
    if (found != samplers_.end())
        return found->second;
    GLuint id = 0;
    glGenSamplers(1, &id);
    glSamplerParameteri(id, GL_TEXTURE_WRAP_S, addressMode((flags & BGFX_SAMPLER_U_MASK) >> BGFX_SAMPLER_U_SHIFT));
    glSamplerParameteri(id, GL_TEXTURE_WRAP_T, addressMode((flags & BGFX_SAMPLER_V_MASK) >> BGFX_SAMPLER_V_SHIFT));
    glSamplerParameteri(id, GL_TEXTURE_WRAP_R, addressMode((flags & BGFX_SAMPLER_W_MASK) >> BGFX_SAMPLER_W_SHIFT));
    const bool minPoint = (flags & BGFX_SAMPLER_MIN_MASK) == BGFX_SAMPLER_MIN_POINT;
    const bool magPoint = (flags & BGFX_SAMPLER_MAG_MASK) == BGFX_SAMPLER_MAG_POINT;
    const bool mipPoint = (flags & BGFX_SAMPLER_MIP_MASK) == BGFX_SAMPLER_MIP_POINT;
    // The min filter always uses mipmaps. For a one-level texture, the MAX_LEVEL set in textureFor
    // keeps sampling at level 0.
    const GLenum minFilter = minPoint ? (mipPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR)
                                      : (mipPoint ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, magPoint ? GL_NEAREST : GL_LINEAR);
    // With anisotropy available and either anisotropic bit set, the sampler takes the driver's
    // largest anisotropy.
    if (anisotropy_ && (flags & (BGFX_SAMPLER_MIN_ANISOTROPIC | BGFX_SAMPLER_MAG_ANISOTROPIC))) {
        GLfloat maximum = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        glSamplerParameterf(id, GL_TEXTURE_MAX_ANISOTROPY_EXT, maximum);
    }
    // Samplers are kept for later calls with the same flags; none is deleted here.
    samplers_.emplace(flags, id);
    return id;
}

} // namespace bgfx::detail
