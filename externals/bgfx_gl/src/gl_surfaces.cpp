#include "gl_renderer.h"

namespace bgfx::detail {

namespace {

GLuint renderbuffer(GLenum format, uint32_t width, uint32_t height)
{
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    glBindRenderbuffer(GL_RENDERBUFFER, id);
    glRenderbufferStorage(GL_RENDERBUFFER, format, GLsizei(width), GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return id;
}

void release(WindowSurface& surface)
{
    glDeleteFramebuffers(1, &surface.fbo);
    glDeleteRenderbuffers(1, &surface.color);
    glDeleteRenderbuffers(1, &surface.depthStencil);
    surface = WindowSurface();
}

} // namespace

bool GlRenderer::bindSurface(XWindowId window, uint32_t& height)
{
    WindowSurface& surface = surfaces_[window];
    if (!measuredWindows_.count(window)) {
        // Follow the window's size, checked once a frame.
        uint32_t width = 0;
        if (!glx_->windowSize(window, width, height)) {
            release(surface);
            surfaces_.erase(window);
            return false;
        }
        measuredWindows_.insert(window);
        if (surface.width != width || surface.height != height) {
            release(surface);
            surface.width = width;
            surface.height = height;
            surface.color = renderbuffer(GL_RGBA8, width, height);
            surface.depthStencil = renderbuffer(GL_DEPTH24_STENCIL8, width, height);
            glGenFramebuffers(1, &surface.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.color);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      surface.depthStencil);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
    height = surface.height;
    return true;
}

bool GlRenderer::bindBackBuffer(XWindowId window, uint32_t& height)
{
    if (!measuredWindows_.count(window)) {
        uint32_t width = 0;
        if (!glx_->makeCurrent(window) || !glx_->windowSize(window, width, directHeight_))
            return false;
        measuredWindows_.insert(window);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    height = directHeight_;
    return true;
}

void GlRenderer::present(XWindowId window)
{
    if (window == directWindow_) {
        glx_->swapBuffers(window);
        return;
    }
    const auto found = surfaces_.find(window);
    if (found == surfaces_.end() || !glx_->makeCurrent(window))
        return;
    const WindowSurface& surface = found->second;
    const GLint width = GLint(surface.width), height = GLint(surface.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glx_->swapBuffers(window);
}

void GlRenderer::dropSurface(XWindowId window)
{
    const auto found = surfaces_.find(window);
    if (found != surfaces_.end()) {
        release(found->second);
        surfaces_.erase(found);
    }
}

} // namespace bgfx::detail
