#include "gl_renderer.h"

#include "frame_stages.h"

#include <algorithm>

namespace bgfx::detail {

void GlRenderer::executeFrame(Recorder& recorder, const BackBuffer& backBuffer)
{
    measuredWindows_.clear();
    drawnWindows_.clear();
    const bool measuring = measuringStages();
    double mark = measuring ? processorSeconds() : 0.0;
    directWindow_ = soleWindow(recorder);
    uploadTransients(recorder);
    for (ViewId id = 0; id < kMaxViews; ++id) {
        const ViewState& view = recorder.views[id];
        const ViewFrame& frame = recorder.frames[id];
        if (!view.enabled)
            continue;
        for (const Blit& each : frame.blits)
            blit(each);
        Target target;
        if (!drawsIn(view, frame) || !bindTarget(view.frameBuffer, backBuffer, target))
            continue;
        runView(view, frame, target);
        if (target.window)
            drawnWindows_.insert(target.window);
        if (measuring)
            mark = endStage(target.window ? FrameStage::Windows : FrameStage::Offscreen, mark);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (const ReadBack& each : recorder.readBacks)
        readBack(each);
}

void GlRenderer::presentFrame()
{
    const bool measuring = measuringStages();
    const double mark = measuring ? processorSeconds() : 0.0;
    for (XWindowId window : drawnWindows_)
        present(window);
    glx_->makeMainCurrent();
    // Presented means on the screen, also for readers on other connections.
    if (!drawnWindows_.empty())
        glx_->sync();
    if (measuring) {
        endStage(FrameStage::Present, mark);
        countStagedFrame();
    }
}

bool GlRenderer::drawsIn(const ViewState& view, const ViewFrame& frame)
{
    return view.enabled && (!frame.draws.empty() || frame.touched);
}

XWindowId GlRenderer::soleWindow(const Recorder& recorder)
{
    XWindowId sole = 0;
    for (ViewId id = 0; id < kMaxViews; ++id) {
        const ViewState& view = recorder.views[id];
        if (!drawsIn(view, recorder.frames[id]))
            continue;
        XWindowId window = glx_->mainWindow();
        if (isValid(view.frameBuffer)) {
            const GlFrameBuffer* frameBuffer = frameBuffers_.get(view.frameBuffer.idx);
            window = frameBuffer ? frameBuffer->window : 0;
        }
        if (!window || window == sole)
            continue;
        if (sole)
            return 0;
        sole = window;
    }
    return sole;
}

bool GlRenderer::bindTarget(FrameBufferHandle handle, const BackBuffer& backBuffer, Target& target)
{
    XWindowId window = glx_->mainWindow();
    target.width = backBuffer.width;
    target.height = backBuffer.height;
    if (isValid(handle)) {
        const GlFrameBuffer* frameBuffer = frameBuffers_.get(handle.idx);
        if (!frameBuffer)
            return false;
        window = frameBuffer->window;
        target.width = frameBuffer->width;
        target.height = frameBuffer->height;
        if (!window) {
            glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->fbo);
            target.glHeight = frameBuffer->height;
            return true;
        }
    }
    if (!(window == directWindow_ ? bindBackBuffer(window, target.glHeight) : bindSurface(window, target.glHeight)))
        return false;
    target.window = window;
    return true;
}

void GlRenderer::runView(const ViewState& view, const ViewFrame& frame, const Target& target)
{
    Rect rect = view.rect;
    if (!view.hasRect) {
        rect.width = static_cast<uint16_t>(std::min<uint32_t>(target.width, UINT16_MAX));
        rect.height = static_cast<uint16_t>(std::min<uint32_t>(target.height, UINT16_MAX));
    }
    if (rect.width == 0 || rect.height == 0)
        return;
    // Views count rows from the top; OpenGL from the bottom.
    const GLint bottom = static_cast<GLint>(target.glHeight) - rect.y - rect.height;
    glViewport(rect.x, bottom, rect.width, rect.height);
    glScissor(rect.x, bottom, rect.width, rect.height);
    glEnable(GL_SCISSOR_TEST);
    GLbitfield mask = 0;
    if (view.clearFlags & BGFX_CLEAR_COLOR) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((view.clearRgba >> 24) & 0xFF) / 255.0f, ((view.clearRgba >> 16) & 0xFF) / 255.0f,
                     ((view.clearRgba >> 8) & 0xFF) / 255.0f, (view.clearRgba & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (view.clearFlags & BGFX_CLEAR_DEPTH) {
        glDepthMask(GL_TRUE);
        glClearDepth(view.clearDepth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (view.clearFlags & BGFX_CLEAR_STENCIL) {
        glStencilMask(0xFF);
        glClearStencil(view.clearStencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
    for (const Draw& each : frame.draws)
        draw(each, view);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace bgfx::detail
