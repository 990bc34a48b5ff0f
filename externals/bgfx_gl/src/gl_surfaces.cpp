/*
 * Keeps one offscreen GL framebuffer per X window, with color and depth-stencil renderbuffers, for
 * swap chains to draw into. It is rebuilt whenever the swap chain's size differs from the stored
 * one. bindSurface and bindBackBuffer bind a target and report its height, and dropSurface frees a
 * window's surface.
 */
#include "gl_renderer.h"

namespace bgfx::detail {

namespace {

GLuint renderbuffer(GLenum format, uint32_t width, uint32_t height)
{
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    // The renderbuffer is bound only for the storage call and unbound again, so later code does
    // not inherit it.
    glBindRenderbuffer(GL_RENDERBUFFER, id);
    glRenderbufferStorage(GL_RENDERBUFFER, format, GLsizei(width), GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return id;
}

void release(WindowSurface& surface)
{
    // GL ignores id 0, so a surface that was never built can be released. The reset also clears
    // the stored size.
    glDeleteFramebuffers(1, &surface.fbo);
    glDeleteRenderbuffers(1, &surface.color);
    glDeleteRenderbuffers(1, &surface.depthStencil);
    surface = WindowSurface();
}

} // namespace

bool GlRenderer::bindSurface(const GlFrameBuffer& swapChain, uint32_t& height)
{
    // operator[] makes an empty entry on a window's first use.
    WindowSurface& surface = surfaces_[swapChain.window];
    // Any size change frees all three objects and builds new ones at the new size. A zero size
    // still builds them, but the call returns false.
    if (surface.width != swapChain.width || surface.height != swapChain.height) {
        release(surface);
        surface.width = swapChain.width;
        surface.height = swapChain.height;
        surface.color = renderbuffer(GL_RGBA8, surface.width, surface.height);
        surface.depthStencil = renderbuffer(GL_DEPTH24_STENCIL8, surface.width, surface.height);
        glGenFramebuffers(1, &surface.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.depthStencil);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
    height = surface.height;
    // False when the surface has no area.
    return surface.width != 0 && surface.height != 0;
}

bool GlRenderer::bindBackBuffer(uint32_t& height)
{
    if (!mainMeasured_) {
        // Follow the window's size, checked once a frame.
        if (!glx_->makeMainCurrent() || !glx_->windowSize(glx_->mainWindow(), mainWidth_, mainHeight_))
            return false;
        // On failure the flag stays false, so the next call measures again.
        mainMeasured_ = true;
    }
    // Framebuffer 0 is the window's default framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    height = mainHeight_;
    return true;
}

void GlRenderer::dropSurface(XWindowId window)
{
    // The presenter forgets the window before the surface's GL objects are freed.
    presenter_->forget(window);
    const auto found = surfaces_.find(window);
    if (found != surfaces_.end()) {
        release(found->second);
        surfaces_.erase(found);
    }
}

} // namespace bgfx::detail
