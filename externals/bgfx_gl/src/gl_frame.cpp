/*
 * Executes a recorded frame in three calls. executeFrame runs blits and the views into offscreen
 * targets and the main window, then the read-backs. executeOtherWindows draws the views into other
 * windows and hands the read pixels to the presenter. presentFrame swaps the main window only if
 * executeFrame drew into it. kindOf classifies each view's target, and bindTarget binds it and
 * gives the surface height that runView uses to flip rectangles from top-down to OpenGL's
 * bottom-up rows.
 */
#include "gl_renderer.h"

#include "frame_stages.h"
#include "presents.h"

#include <algorithm>

namespace bgfx::detail {

void GlRenderer::executeFrame(Recorder& recorder, const BackBuffer& backBuffer)
{
    // These per-frame flags feed presentFrame, drewOwnTargets and hasOtherWindowViews, so they
    // must describe only this frame.
    mainMeasured_ = mainDrawn_ = drewOffscreen_ = otherWindowViews_ = false;
    const bool measuring = measuringStages();
    double mark = measuring ? processorSeconds() : 0.0;
    uploadTransients(recorder);
    // Which views to skip is decided before any view runs.
    const std::array<bool, kMaxViews> skipped = offscreenViewsToSkip(recorder);
    for (ViewId id = 0; id < kMaxViews; ++id) {
        const ViewState& view = recorder.views[id];
        const ViewFrame& frame = recorder.frames[id];
        if (!view.enabled)
            continue;
        // A view's blits run even when the view itself is skipped or draws nothing, in view id
        // order.
        for (const Blit& each : frame.blits)
            blit(each);
        const TargetKind kind = kindOf(view);
        if (kind == TargetKind::OtherWindow) {
            // Views into other windows are only noted here; executeOtherWindows draws them.
            otherWindowViews_ = otherWindowViews_ || drawsIn(view, frame);
            continue;
        }
        Target target;
        if (skipped[id] || !drawsIn(view, frame) || !bindTarget(kind, view.frameBuffer, backBuffer, target))
            continue;
        runView(view, frame, target);
        if (kind == TargetKind::Offscreen) {
            drewOffscreen_ = true;
            // A new version marks the target's texture as having new content after the view drew
            // into it. kindOf has already found this frame buffer for an offscreen kind.
            if (GlTexture* color = textures_.get(frameBuffers_.get(view.frameBuffer.idx)->color.idx))
                color->version = newSerial();
        } else {
            mainDrawn_ = true;
        }
        if (measuring)
            mark = endStage(kind == TargetKind::Offscreen ? FrameStage::Offscreen : FrameStage::Windows, mark);
    }
    // Restores the default frame buffer before the read-backs.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (const ReadBack& each : recorder.readBacks)
        readBack(each);
}

void GlRenderer::executeOtherWindows(Recorder& recorder)
{
    const bool measuring = measuringStages();
    const double mark = measuring ? processorSeconds() : 0.0;
    // The set collects each swap chain once, so several views into one window lead to a single
    // read-back, in handle index order.
    std::set<uint16_t> drawn;
    for (ViewId id = 0; id < kMaxViews; ++id) {
        const ViewState& view = recorder.views[id];
        const ViewFrame& frame = recorder.frames[id];
        if (!view.enabled || !drawsIn(view, frame) || kindOf(view) != TargetKind::OtherWindow)
            continue;
        Target target;
        if (!bindTarget(TargetKind::OtherWindow, view.frameBuffer, {}, target))
            continue;
        runView(view, frame, target);
        drawn.insert(view.frameBuffer.idx);
    }
    for (uint16_t idx : drawn) {
        const GlFrameBuffer* swapChain = frameBuffers_.get(idx);
        const WindowSurface& surface = surfaces_[swapChain->window];
        WindowPresenter::Picture picture{swapChain->window, surface.width, surface.height, {}};
        // Four bytes per pixel: a 640 by 480 surface needs 1,228,800 bytes.
        picture.pixels = presenter_->buffer(size_t(surface.width) * surface.height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.fbo);
        // glReadPixels returns rows bottom row first; no flip is done here.
        glReadPixels(0, 0, GLsizei(surface.width), GLsizei(surface.height), GL_BGRA, GL_UNSIGNED_BYTE,
                     picture.pixels.data());
        presenter_->present(std::move(picture));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (measuring)
        endStage(FrameStage::Windows, mark);
}

void GlRenderer::presentFrame()
{
    const bool measuring = measuringStages();
    const double mark = measuring ? processorSeconds() : 0.0;
    if (mainDrawn_) {
        sampleMainWindow();
        glx_->swapBuffers(glx_->mainWindow());
        // Presented means on the screen, also for readers on other connections.
        glx_->sync();
        countMainWindowPresent();
    }
    if (measuring) {
        endStage(FrameStage::Present, mark);
        countStagedFrame();
    }
}

void GlRenderer::sampleMainWindow()
{
    // With no points asked for, nothing is bound or read.
    const std::vector<std::pair<uint32_t, uint32_t>> points = mainWindowSamplePoints();
    if (points.empty())
        return;
    std::vector<uint32_t> colours;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    for (const auto& [x, y] : points) {
        uint8_t rgba[4] = {0, 0, 0, 0};
        // A point outside the window records opaque black without reading a pixel.
        if (x >= mainWidth_ || y >= mainHeight_) {
            colours.push_back(0xFF000000);
            continue;
        }
        // Rows are flipped: with height 480, y 10 reads row 469. The colour is packed as 0xRRGGBB
        // with a zero top byte, unlike the out-of-window value.
        glReadPixels(GLint(x), GLint(mainHeight_ - 1 - y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        colours.push_back(uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2]);
    }
    keepMainWindowSamples(std::move(colours));
}

bool GlRenderer::drawsIn(const ViewState& view, const ViewFrame& frame)
{
    // A touched view with no draws still counts, so that its clears run.
    return view.enabled && (!frame.draws.empty() || frame.touched);
}

GlRenderer::TargetKind GlRenderer::kindOf(const ViewState& view)
{
    // An invalid handle means the main window. A valid handle the pool no longer holds gives None,
    // which bindTarget rejects.
    if (!isValid(view.frameBuffer))
        return TargetKind::MainWindow;
    const GlFrameBuffer* frameBuffer = frameBuffers_.get(view.frameBuffer.idx);
    if (!frameBuffer)
        return TargetKind::None;
    if (!frameBuffer->window)
        return TargetKind::Offscreen;
    return frameBuffer->window == glx_->mainWindow() ? TargetKind::MainWindow : TargetKind::OtherWindow;
}

bool GlRenderer::bindTarget(TargetKind kind, FrameBufferHandle handle, const BackBuffer& backBuffer, Target& target)
{
    const GlFrameBuffer* frameBuffer = frameBuffers_.get(handle.idx);
    switch (kind) {
    case TargetKind::Offscreen:
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->fbo);
        // An offscreen target flips within its own height.
        target = Target{frameBuffer->width, frameBuffer->height, frameBuffer->height};
        return true;
    case TargetKind::OtherWindow:
        target = Target{frameBuffer->width, frameBuffer->height, 0};
        return bindSurface(*frameBuffer, target.glHeight);
    case TargetKind::MainWindow:
        target = Target{backBuffer.width, backBuffer.height, 0};
        // A swap chain for the main window takes its own size over the back buffer's.
        if (frameBuffer)
            target = Target{frameBuffer->width, frameBuffer->height, 0};
        return bindBackBuffer(target.glHeight);
    case TargetKind::None:
        break;
    }
    return false;
}

Rect GlRenderer::viewRect(const ViewState& view, const Target& target)
{
    Rect rect = view.rect;
    if (!view.hasRect) {
        // Sizes are clamped to the 16-bit fields of Rect.
        rect.width = static_cast<uint16_t>(std::min<uint32_t>(target.width, UINT16_MAX));
        rect.height = static_cast<uint16_t>(std::min<uint32_t>(target.height, UINT16_MAX));
    }
    return rect;
}

void GlRenderer::runView(const ViewState& view, const ViewFrame& frame, const Target& target)
{
    const Rect rect = viewRect(view, target);
    if (rect.width == 0 || rect.height == 0)
        return;
    // Views count rows from the top; OpenGL from the bottom.
    const GLint bottom = static_cast<GLint>(target.glHeight) - rect.y - rect.height;
    glViewport(rect.x, bottom, rect.width, rect.height);
    glScissor(rect.x, bottom, rect.width, rect.height);
    // The scissor limits glClear to the view's rectangle.
    glEnable(GL_SCISSOR_TEST);
    GLbitfield mask = 0;
    if (view.clearFlags & BGFX_CLEAR_COLOR) {
        // An earlier draw may have turned colour writes off, and glClear honours the write masks.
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
