/*
 * Builds each frame's draw passes on the render thread. Canvases are drawn into the back buffer,
 * or into an offscreen float image when deferred mode is on; that image is then drawn to the SLM
 * window and the preview through deferred sprites, and it can be read back for grabs. Nearly all
 * state lives in the shared SLMThreadRender: canvases, offscreen target, sprites, modes and
 * preview settings. Across and within passes this object keeps the last drawn canvas layout and
 * the rectangles drawn so far, to decide what to clear and what to draw again. renderDataHandles
 * stores whether the offscreen image is in use, resets the pass and clears around the canvases
 * before drawing them. updateDeferredTarget creates or removes the offscreen image together with
 * the sprites that sample it.
 */
#include "frame_passes.h"

#include "data/slm_data_bgfx.h"
#include "grab_conversion.h"
#include "materials/sprite_material.h"
#include "process/support/log.h"

#include <bx/math.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Colour and alpha writes only: no depth write and no blending, so each draw replaces what lay
// under it.
constexpr uint64_t kDrawState = BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A;
// The offscreen image is sampled with clamping and point filtering, so its texels are read without
// interpolation.
constexpr uint64_t kOffscreenSampling = BGFX_SAMPLER_UVW_CLAMP | BGFX_SAMPLER_POINT;
// A bit of deferredMode; when set, drawDeferred adds kDeferredSingleDraw to the material key.
constexpr int32_t kSingleDrawCall = 0x80;
// Deferred modes below this get an RGBA16F offscreen image and the others RGBA32F; e.g. mode 40
// gives RGBA32F.
constexpr int32_t kRGBA16FBelow = 32;
// The presentation bits of showFlags; a handle with none of them set is given a centred
// presentation in drawCanvas.
constexpr uint32_t kPresentBits = 0x1F;
// A read-back is delivered by the next frame; a few more are allowed for.
constexpr int32_t kReadBackFrames = 4;
// Deferred keys: Zernike radius and five-band wavefront colours.
constexpr MaterialKey kDeferredSingleDraw = 0x1;
constexpr MaterialKey kDeferredZernikeRadius = 0x2;
// These bits are OR'd into the deferred material key in drawDeferred, together with the overlay
// mode codes.
constexpr MaterialKey kDeferredWavefront = 0x8;

// True only for a texture reference whose graphics handle is valid; drawCanvas uses it to flag
// handles it cannot display.
bool validTexture(const SLMDataBGFX& handle)
{
    const std::shared_ptr<SLMDataBGFX::TextureReference> texture = handle.texture();
    return texture && bgfx::isValid(texture->handle);
}

// Keeps the size and drops the position; e.g. {40, 10, 200, 100} becomes {0, 0, 200, 100}.
SpriteRect wholeOf(const SpriteRect& rect)
{
    return SpriteRect{0, 0, rect.width, rect.height};
}

// The view's rectangle cut to its target, the most the graphics layer draws
// into (a canvas may be far larger than the SLM image, and than any viewport
// the layer takes), with the projection cut alike: the content keeps its
// place, and the part of it that lies on the target is drawn. The projection
// shows `width` x `height` of the content from `left`, `top` over the whole view.
void setViewInTarget(bgfx::ViewId id, const SpriteRect& view, int32_t targetWidth, int32_t targetHeight, double left,
                     double top, double width, double height)
{
    // Worked case: a view {-100, 0, 400, 300} on a 200x300 target, with content 0..400 across,
    // gives the rectangle 0,0,200,300 and a projection of 100..300. The content that lay on target
    // pixels 0..200 stays there.
    const int64_t x0 = std::max<int64_t>(view.x, 0);
    const int64_t y0 = std::max<int64_t>(view.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(view.x) + view.width, targetWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(view.y) + view.height, targetHeight);
    // A view wholly off the target gets an empty rectangle and draws nothing; its projection is
    // left as it was.
    if (x1 <= x0 || y1 <= y0) {
        bgfx::setViewRect(id, 0, 0, 0, 0);
        return;
    }
    bgfx::setViewRect(id, uint16_t(x0), uint16_t(y0), uint16_t(x1 - x0), uint16_t(y1 - y0));
    const double perPixelX = width / view.width, perPixelY = height / view.height;
    const double cutLeft = left + double(x0 - view.x) * perPixelX;
    const double cutRight = left + double(x1 - view.x) * perPixelX;
    const double cutTop = top + double(y0 - view.y) * perPixelY;
    const double cutBottom = top + double(y1 - view.y) * perPixelY;
    float projection[16];
    // cutBottom is passed as the bottom and cutTop as the top, so content y grows downward as in
    // the SLM image. The depth range follows the backend's homogeneous-depth capability.
    bx::mtxOrtho(projection, float(cutLeft), float(cutRight), float(cutBottom), float(cutTop), 0.0f, 1000.0f, 0.0f,
                 bgfx::getCaps()->homogeneousDepth, bx::Handedness::Left);
    bgfx::setViewTransform(id, nullptr, projection);
}

} // namespace

FramePasses::FramePasses(SLMThreadRender& thread, FrameMaterials materials, FactsSink facts)
    : thread_(thread), materials_(std::move(materials)), facts_(std::move(facts))
{
}

void FramePasses::started()
{
    // Runs once the graphics layer is up. If the layer came up as OpenGL although another kind was
    // asked for, the stored kind follows it; material lookups key on that kind, so they then pick
    // OpenGL shaders. Afterwards the GPU facts go to the sink, if there is one.
    const bgfx::RendererType::Enum type = bgfx::getRendererType();
    const int32_t asked = thread_.rendererKind.load();
    if (type == bgfx::RendererType::OpenGL && asked != SLMRenderer3D::OpenGL) {
        // The shaders are generated for the backend that actually runs.
        log_entry(log_level::warning)
            .append(L"Renderer kind ")
            .append(asked)
            .append(L" is not available here: rendering with OpenGL.");
        thread_.rendererKind.store(SLMRenderer3D::OpenGL);
    }
    if (facts_)
        facts_(collectGpuFacts(type));
}

MaterialKey FramePasses::slmMaterialKey(SLMCanvas& canvas, SLMDataBGFX& handle) const
{
    // Without a slmKey callback the key is 0; the callback sees the wireframe flag and whether
    // this pass draws offscreen, which renderDataHandles stores first.
    const MaterialKey key = materials_.slmKey ? materials_.slmKey(canvas, handle, thread_.wireframe.load(),
                                                                  offscreenInUse_.load())
                                              : 0;
    return withMaterialType(key, MaterialTypeSLM);
}

SpriteMaterial* FramePasses::lookup(uint32_t type, MaterialKey key, const SLMCustomShader* customShader)
{
    // The cache is keyed by renderer kind, custom shader, material type and key; a result that is
    // not a SpriteMaterial yields null.
    return dynamic_cast<SpriteMaterial*>(thread_.materials.lookup(thread_.rendererKind.load(), customShader, type, key));
}

bool FramePasses::draw(const Placement& placement, SpriteSLMBase& sprite, SLMDataBGFX* handle)
{
    // Works out which part of the content the view shows, sets the view's rectangle and
    // projection, draws the sprite, and clears the view first only when the draw does not fill it.
    const SpriteRect& view = placement.viewRect;
    const SpriteRect& frame = placement.frame;
    // Whether the view shows nothing but the frame.
    bool withinFrame = false;
    if (view.width > 0 && view.height > 0 && frame.width > 0 && frame.height > 0) {
        // A scale of 0 or below counts as 1.
        const double scale = placement.scale > 0.0f ? placement.scale : 1.0;
        double visibleWidth = view.width / scale;
        double visibleHeight = view.height / scale;
        // Fit shows the whole frame at the view's aspect ratio. E.g. a view of 800x400 (r = 0.5)
        // and a frame of 1000x1000 (c = 1): r < c, so 2000x1000 is shown, with margins left and
        // right.
        if (placement.fit) {
            const double r = double(view.height) / view.width;
            const double c = double(frame.height) / frame.width;
            if (std::fabs(r - c) <= 0.0001) {
                visibleWidth = frame.width;
                visibleHeight = frame.height;
            } else if (r > c) {
                visibleWidth = frame.width;
                visibleHeight = frame.width * r;
            } else {
                visibleWidth = frame.height / r;
                visibleHeight = frame.height;
            }
        }
        // The offset moves the view by view pixels, so by what one of them shows.
        const double offsetX = placement.offsetX * visibleWidth / view.width;
        const double offsetY = placement.offsetY * visibleHeight / view.height;
        // The visible area is centred on the frame, then moved by the offset; in the example above
        // left = 500 - 1000 = -500 and top = 0.
        const double left = frame.x + frame.width * 0.5 - visibleWidth * 0.5 - offsetX;
        const double top = frame.y + frame.height * 0.5 - visibleHeight * 0.5 - offsetY;
        setViewInTarget(placement.view, view, placement.targetWidth, placement.targetHeight, left, top, visibleWidth,
                        visibleHeight);
        // In that example left < 0, so the view is not within the frame and is cleared before
        // drawing.
        withinFrame = left >= frame.x && top >= frame.y && left + visibleWidth <= double(frame.x) + frame.width &&
                      top + visibleHeight <= double(frame.y) + frame.height;
    }
    bool drawn = true;
    bool covered = false;
    if (sprite.material) {
        drawn = sprite.material->draw(MaterialRenderState{placement.view, kDrawState}, sprite, handle);
        covered = drawn && withinFrame && sprite.material->coversContent(sprite, handle);
    } else {
        // Without material the view is only touched, so that its clear still runs.
        bgfx::touch(placement.view);
    }
    // A view that the draws fill wholly needs no clear first.
    bgfx::setViewClear(placement.view, covered ? BGFX_CLEAR_NONE : BGFX_CLEAR_COLOR, placement.clearColor, 1.0f, 0);
    return drawn;
}

bool FramePasses::drawSprite(SpriteSLMBase& sprite, SLMDataBGFX* handle, int32_t targetWidth, int32_t targetHeight)
{
    // The frame is the sprite's content at the origin; the remaining placement fields keep their
    // defaults.
    Placement placement{sprite.view, sprite.viewRect(), targetWidth, targetHeight, wholeOf(sprite.content)};
    return draw(placement, sprite, handle);
}

FramePasses::Placement FramePasses::previewPlacement(const SpriteRect& window, const SpriteRect& frame,
                                                     const PreviewSettings& settings, bool fit)
{
    // The preview window is both the view rectangle and the target, and the clear colour, scale
    // and scroll come from the preview settings.
    return Placement{SLMThreadRender::PreviewView,
                     window,
                     window.width,
                     window.height,
                     frame,
                     settings.clearColor,
                     settings.scale,
                     settings.scrollX,
                     settings.scrollY,
                     fit};
}

void FramePasses::renderDataHandles(bool offscreen, bool& continuous)
{
    // Stored before any key is built, since slmMaterialKey reads it.
    offscreenInUse_.store(offscreen);
    drawnThisPass_.clear();
    // A cleared offscreen image holds no canvas any more.
    const bool drawAll = clearBesideCanvases(offscreen) && offscreen;
    for (const auto& entry : thread_.canvases.canvases())
        drawCanvas(*entry.second, offscreen, drawAll, continuous);
}

bool FramePasses::canvasesOutdated() const
{
    // A layout asks every canvas to be drawn again: also one that puts a
    // canvas where another lay, the rectangles as they were.
    const auto& all = thread_.canvases.canvases();
    // The rectangles are compared as a list in canvas order, so a changed order or size counts as
    // a new layout.
    return !lastDrawnLayout_ || !lastDrawnLayout_->offscreen || lastDrawnLayout_->rects != canvasRects() ||
           std::any_of(all.begin(), all.end(), [](const auto& entry) { return entry.second->redrawRequested(); });
}

std::vector<SpriteRect> FramePasses::canvasRects() const
{
    std::vector<SpriteRect> rects;
    for (const auto& entry : thread_.canvases.canvases())
        rects.push_back(entry.second->content);
    return rects;
}

bool FramePasses::clearBesideCanvases(bool offscreen)
{
    // The new layout is recorded before the early return, so the next pass compares with this one.
    CanvasLayout now{offscreen, canvasRects()};
    const bool changed =
        !lastDrawnLayout_ || lastDrawnLayout_->offscreen != now.offscreen || lastDrawnLayout_->rects != now.rects;
    lastDrawnLayout_ = std::move(now);
    const NativeRect window = thread_.slmWindow.rect();
    const int32_t width = offscreen ? thread_.offscreen.width : window.width;
    const int32_t height = offscreen ? thread_.offscreen.height : window.height;
    // The back buffer holds an earlier frame (or nothing drawn) in every
    // pass; the offscreen image keeps what an earlier layout left.
    if ((offscreen && !changed) || rectanglesCover(lastDrawnLayout_->rects, SpriteRect{0, 0, width, height}))
        return false;
    const bgfx::ViewId view = SLMThreadRender::CanvasTargetView;
    // The invalid handle selects the back buffer.
    bgfx::setViewFrameBuffer(view, offscreen ? thread_.offscreen.frameBuffer
                                             : bgfx::FrameBufferHandle BGFX_INVALID_HANDLE);
    bgfx::setViewRect(view, 0, 0, uint16_t(width), uint16_t(height));
    bgfx::setViewClear(view, BGFX_CLEAR_COLOR, kBlack, 1.0f, 0);
    bgfx::touch(view);
    return true;
}

bool FramePasses::underDrawnCanvas(const SpriteRect& rect) const
{
    // Any overlap counts, even a single pixel.
    return std::any_of(drawnThisPass_.begin(), drawnThisPass_.end(),
                       [&](const SpriteRect& drawn) { return rectanglesOverlap(rect, drawn); });
}

void FramePasses::drawCanvas(SLMCanvas& canvas, bool offscreen, bool drawAll, bool& continuous)
{
    // Picks the next handle of the canvas and decides whether to draw it. Offscreen, an unchanged
    // canvas is skipped because the image keeps it; in the back buffer, it is drawn in every pass.
    const bgfx::FrameBufferHandle target = offscreen ? thread_.offscreen.frameBuffer
                                                     : bgfx::FrameBufferHandle BGFX_INVALID_HANDLE;
    const NativeRect window = thread_.slmWindow.rect();
    const int32_t targetWidth = offscreen ? thread_.offscreen.width : window.width;
    const int32_t targetHeight = offscreen ? thread_.offscreen.height : window.height;
    SLMDataRef reference;
    bool same = false;
    // Canvases stack in id order: one that a canvas before it drew over in
    // this pass is drawn again on top.
    const bool drawnOver = offscreen && underDrawnCanvas(canvas.content);
    // takeRedrawRequest runs first, so a request is used up in this pass even when the canvas has
    // nothing to show.
    const bool requested = canvas.takeRedrawRequest() || drawAll;
    thread_.updateOverlays(canvas);
    if (!canvas.nextDataHandle(reference, same, continuous)) {
        // Cleared once into the offscreen image; the back buffer is drawn anew in every pass.
        if (requested || canvas.lastDrawnChangeCount != -1 || !offscreen || drawnOver) {
            // -1 marks a canvas drawn empty, so offscreen it is cleared again only on a request,
            // when drawn over, or once after showing a handle.
            canvas.lastDrawnChangeCount = -1;
            bgfx::setViewFrameBuffer(canvas.view, target);
            drawSprite(canvas, nullptr, targetWidth, targetHeight);
            drawnThisPass_.push_back(canvas.content);
        }
        return;
    }
    auto& handle = static_cast<SLMDataBGFX&>(*reference);
    canvas.renderState->takeHandle(handle);

    // A handle shown while it was still on its way (shown at creation) is
    // uploaded before anybody asks for its texture.
    if (!same && handle.state.load() == SLMData::WaitingForTransfer && thread_.uploadDataHandle(reference))
        handle.setState(SLMData::WaitingForRendering);
    // A missing texture is an error only without a custom shader and without ShowAfterLoading; an
    // earlier error code is kept.
    if (!validTexture(handle) && handle.customShader == 0 &&
        !(handle.showFlags.load() & SLMData::ShowAfterLoading)) {
        log_debug(log_level::error, L"Invalid texture when trying to render data handle with id = ", handle.id(), L".");
        if (handle.errorCode.load() == SLMData::NoError)
            handle.setError(SLMData::ErrorDisplayFailed);
    }
    // fetch_or keeps the other flags; e.g. a 1x1080 handle is tiled and centred, while a 640x480
    // one is centred.
    if ((handle.showFlags.load() & kPresentBits) == 0) {
        const SLMData::Size size = handle.size();
        handle.showFlags.fetch_or(size.width == 1 || size.height == 1 ? SLMData::PresentTiledCentered
                                                                      : SLMData::PresentCentered);
    }

    const MaterialKey key = slmMaterialKey(canvas, handle);
    const uint32_t changeCount = handle.changeCount.load();
    SpriteMaterial* material = canvas.material;
    // The material is built anew for a different handle, for a missing material or one that needs
    // building, and for a changed key.
    const bool newMaterial = !same || !material || material->needsBuild || material->key != key;
    // The canvas's own parameters and overlays, and repaints, ask through the
    // request; the handle's display parameters through its change count.
    const bool redraw =
        newMaterial || requested || drawnOver || int32_t(changeCount) != canvas.lastDrawnChangeCount;

    if (redraw) {
        if (handle.state.load() == SLMData::Visible)
            handle.setState(SLMData::WaitingForRendering);
        handle.setState(SLMData::Rendering);
        if (newMaterial) {
            const std::shared_ptr<const SLMCustomShader> shader = thread_.customShader(handle.customShader);
            canvas.material = lookup(MaterialTypeSLM, key, shader.get());
            // The handle fails and nothing is drawn. canvas.material stays null, so the next pass
            // looks it up again.
            if (!canvas.material) {
                handle.setError(SLMData::ErrorDisplayFailed);
                return;
            }
        }
    }
    bgfx::setViewFrameBuffer(canvas.view, target);
    // An offscreen canvas that needs no redraw is skipped, after binding its frame buffer.
    if (!redraw && offscreen)
        return;
    drawSprite(canvas, &handle, targetWidth, targetHeight);
    drawnThisPass_.push_back(canvas.content);
    // Only a newly taken handle becomes the canvas's current one.
    if (!same)
        canvas.makePendingCurrent();
    // Offscreen, the handle waits until the deferred image reaches the window; a canvas drawn into
    // the back buffer is confirmed as visible at once.
    if (offscreen)
        handle.setState(SLMData::WaitingToBecomeVisible);
    else
        canvas.confirmVisible();
    canvas.lastDrawnChangeCount = int32_t(changeCount);
}

bool FramePasses::drawSlmWindow()
{
    // False without an SLM window sprite, which exists only with an offscreen image; its view
    // rectangle is also the target size.
    SpriteSLMDeferred* sprite = thread_.slmWindowSprite.get();
    if (!sprite)
        return false;
    const SpriteRect& view = sprite->viewRect();
    return drawDeferred(sprite, Placement{sprite->view, view, view.width, view.height, wholeOf(sprite->content)}, {});
}

bool FramePasses::drawDeferred(SpriteSLMDeferred* sprite, Placement placement, const DeferredLook& look)
{
    if (!sprite)
        return false;
    thread_.updateOverlays(*sprite);
    // The key depends on single-draw mode, the look and the overlay modes, so each combination
    // gets its own deferred material.
    MaterialKey key = 0;
    if (thread_.deferredMode.load() & kSingleDrawCall)
        key |= kDeferredSingleDraw;
    if (look.zernikeRadius)
        key |= kDeferredZernikeRadius;
    if (look.wavefront)
        key |= kDeferredWavefront;
    if (materials_.overlayModeCodes)
        key |= materials_.overlayModeCodes(*sprite);
    SpriteMaterial* material = lookup(MaterialTypeDeferred, key, nullptr);
    if (!material)
        return false;
    sprite->material = material;
    // prepareDeferred receives all canvases and whether the look is scaled, after the material is
    // set on the sprite.
    if (materials_.prepareDeferred)
        materials_.prepareDeferred(*material, thread_.canvases.canvases(), look.scaled);
    return draw(placement, *sprite, nullptr);
}

void FramePasses::drawPreview(bool offscreen)
{
    const PreviewSettings settings = thread_.previewSettings();
    // The low byte read as signed: 0 to 127 selects a canvas, and a negative value (e.g. 0xFF,
    // which is -1) the whole image; a selected canvas that does not exist leaves the preview
    // undrawn.
    const auto selector = int8_t(settings.canvas & 0xFF);
    const bgfx::ViewId view = SLMThreadRender::PreviewView;
    if (selector >= 0) {
        if (SLMCanvas* canvas = thread_.canvases.find(selector))
            drawCanvasToPreview(*canvas, offscreen, settings);
        return;
    }
    if (!offscreen) {
        // Without offscreen image the preview shows the first canvas.
        const auto& all = thread_.canvases.canvases();
        if (!all.empty())
            drawCanvasToPreview(*all.begin()->second, offscreen, settings);
        return;
    }
    SpriteSLMDeferred* sprite = thread_.previewSprite.get();
    // Before the SLM window has been shown, or without a preview sprite, the preview is only
    // cleared.
    if (thread_.slmWindowShown.load() == 0 || !sprite) {
        bgfx::setViewClear(view, BGFX_CLEAR_COLOR, settings.clearColor, 1.0f, 0);
        bgfx::touch(view);
        return;
    }
    const Placement placement =
        previewPlacement(sprite->viewRect(), wholeOf(sprite->content), settings, (settings.flags & PreviewFlagFit) != 0);
    const DeferredLook look{(settings.flags & PreviewFlagColorize) != 0,
                            (settings.flags & PreviewFlagZernikeRadius) != 0,
                            std::fabs(settings.scale - 1.0f) >= 0.001f};
    drawDeferred(sprite, placement, look);
}

void FramePasses::drawCanvasToPreview(SLMCanvas& canvas, bool offscreen, const PreviewSettings& settings)
{
    const NativeRect window = thread_.preview.rect();
    // A canvas is always fitted to the preview window.
    Placement placement =
        previewPlacement(SpriteRect{0, 0, window.width, window.height}, canvas.content, settings, true);
    SpriteSLMDeferred* sprite = thread_.previewSprite.get();
    if (offscreen && sprite) {
        // The canvas's part of the offscreen image.
        const DeferredLook look{(settings.flags & PreviewFlagColorize) != 0,
                                (settings.flags & PreviewFlagZernikeRadius) != 0,
                                std::fabs(settings.scale - 1.0f) >= 0.001f};
        drawDeferred(sprite, placement, look);
        return;
    }
    // In the back-buffer case the canvas is drawn from its shown handle with its own material,
    // framed at the origin of its texture.
    placement.frame = wholeOf(canvas.content);
    const SLMDataRef shown = canvas.shownHandle();
    thread_.updateOverlays(canvas);
    draw(placement, canvas, static_cast<SLMDataBGFX*>(shown.get()));
}

bool FramePasses::updateDeferredTarget(int32_t width, int32_t height)
{
    SLMThreadRender::OffscreenTarget& target = thread_.offscreen;
    const int32_t mode = thread_.deferredMode.load();
    // Deferred mode 0 or a size below the smallest one removes the target and returns false.
    if (mode == 0 || width < kSmallestOffscreenWidth || height < kSmallestOffscreenHeight) {
        // Also a target of an earlier, larger size: it would be drawn into
        // at the wrong size.
        removeTarget();
        return false;
    }
    const auto format = mode < kRGBA16FBelow ? bgfx::TextureFormat::RGBA16F : bgfx::TextureFormat::RGBA32F;
    // A size or format change destroys the target, which is then made again below.
    if (bgfx::isValid(target.frameBuffer) &&
        (target.width != width || target.height != height || target.format != format)) {
        bgfx::destroy(target.frameBuffer);
        target = SLMThreadRender::OffscreenTarget();
    }
    if (bgfx::isValid(target.frameBuffer))
        return true;
    target.frameBuffer = bgfx::createFrameBuffer(uint16_t(width), uint16_t(height), format, kOffscreenSampling);
    if (!bgfx::isValid(target.frameBuffer)) {
        log_entry(log_level::error).append(L"Failed to init deferred rendering.");
        // Deferred mode is turned off, so later passes do not try to make the image again.
        thread_.deferredMode.store(0);
        removeTarget();
        return false;
    }
    target.width = width;
    target.height = height;
    target.format = format;
    // The layout is forgotten, so the next clearBesideCanvases clears the new image.
    lastDrawnLayout_.reset();
    // A new image holds nothing yet: every canvas is drawn into it again.
    for (const auto& entry : thread_.canvases.canvases())
        entry.second->requestRedraw();
    const SpriteRect whole{0, 0, width, height};
    const bool madeSprite = !thread_.slmWindowSprite;
    // The SLM window sprite is made once and afterwards only resized and pointed at the new
    // texture; overlays are assigned only to a sprite that is new.
    if (madeSprite)
        thread_.slmWindowSprite =
            std::make_unique<SpriteSLMDeferred>(SLMThreadRender::SlmWindowView, "SLM Window", whole);
    SpriteSLMDeferred& sprite = *thread_.slmWindowSprite;
    sprite.content = whole;
    sprite.setViewRect(whole);
    sprite.texture = bgfx::getTexture(target.frameBuffer);
    sprite.textureWidth = width;
    sprite.textureHeight = height;
    updatePreviewSprite();
    if (madeSprite)
        thread_.assignOverlays();
    return true;
}

void FramePasses::removeTarget()
{
    // The SLM window sprite is dropped before the frame buffer is destroyed, and the preview
    // sprite is dropped by updatePreviewSprite, so no sprite keeps the destroyed texture.
    SLMThreadRender::OffscreenTarget& target = thread_.offscreen;
    if (!bgfx::isValid(target.frameBuffer))
        return;
    thread_.slmWindowSprite.reset();
    bgfx::destroy(target.frameBuffer);
    target = SLMThreadRender::OffscreenTarget();
    updatePreviewSprite();
}

void FramePasses::updatePreviewSprite()
{
    // The preview sprite shares the SLM window sprite's texture. It is made only for a live
    // preview window with a frame buffer and with both sizes at least 1, but an existing sprite is
    // updated either way.
    std::unique_ptr<SpriteSLMDeferred>& sprite = thread_.previewSprite;
    if (!thread_.slmWindowSprite) {
        sprite.reset();
        return;
    }
    bool live;
    {
        // The lock is held only while reading the window's state.
        std::lock_guard<std::mutex> lock(thread_.preview.windowMutex);
        live = thread_.preview.windowLive() && thread_.preview.hasFrameBuffer();
    }
    const NativeRect slm = thread_.slmWindow.rect();
    const NativeRect preview = thread_.preview.pendingRect();
    const SpriteRect content{0, 0, slm.width, slm.height};
    bool made = false;
    if (live && !sprite && slm.width >= 1 && slm.height >= 1 && preview.width >= 1 && preview.height >= 1) {
        sprite = std::make_unique<SpriteSLMDeferred>(SLMThreadRender::PreviewView, "Shared Context", content);
        made = true;
    }
    if (!sprite)
        return;
    sprite->content = content;
    sprite->setViewRect(SpriteRect{0, 0, preview.width, preview.height});
    sprite->texture = thread_.slmWindowSprite->texture;
    sprite->textureWidth = slm.width;
    sprite->textureHeight = slm.height;
    if (made)
        thread_.assignOverlays();
}

bool FramePasses::readBack(GrabDataRequest& request)
{
    const SLMThreadRender::OffscreenTarget& target = thread_.offscreen;
    // Desktop capture is never served here, and neither is a grab without an offscreen image.
    if (!request.buffer || request.target == GrabDataRequest::DesktopCapture || !bgfx::isValid(target.frameBuffer))
        return false;
    const bgfx::TextureHandle texture = bgfx::getTexture(target.frameBuffer);
    if (!bgfx::isValid(texture))
        return false;

    SpriteRect area;
    if (request.target == GrabDataRequest::WholeImage) {
        const NativeRect window = thread_.slmWindow.rect();
        area = SpriteRect{0, 0, window.width, window.height};
    } else if (const SLMCanvas* canvas = thread_.canvases.find(request.target)) {
        area = canvas->content;
    } else {
        return false;
    }
    const uint64_t bytesPerPixel = uint64_t(SLMData::formatBytesPerPixel(request.format));
    const uint64_t count = uint64_t(std::max(area.width, 0)) * uint64_t(std::max(area.height, 0));
    // With null buffers the call only tells whether the format and channel can be delivered.
    const bool deliverable = convertGrabPixels(nullptr, 0, request.format, request.channel, nullptr);
    if (count == 0 || bytesPerPixel == 0 || count * bytesPerPixel > request.bufferSize || !deliverable)
        return false;

    // The whole offscreen image, top row first.
    const size_t values = size_t(target.width) * size_t(target.height) * 4;
    std::vector<float> image(values);
    std::vector<uint16_t> halves;
    const bool half = target.format == bgfx::TextureFormat::RGBA16F;
    if (half)
        halves.resize(values);
    // readTexture returns the frame number at which the pixels arrive; 0 fails the grab.
    const uint32_t ready = bgfx::readTexture(texture, half ? static_cast<void*>(halves.data()) : image.data());
    if (ready == 0)
        return false;
    // The frame numbered `ready` delivers the pixels; one that never comes fails the grab.
    uint32_t frame = 0;
    // Up to kReadBackFrames frames are submitted here until that frame is reached.
    for (int32_t i = 0; i < kReadBackFrames && frame < ready; ++i)
        frame = bgfx::frame();
    if (frame < ready)
        return false;
    // An RGBA16F image is read as halves and widened to floats.
    if (half)
        for (size_t i = 0; i < values; ++i)
            image[i] = halfToFloat(halves[i]);

    // The area; what lies outside the image reads as 0.
    std::vector<float> pixels(count * 4, 0.0f);
    // E.g. a canvas at x = -10 that is 20 wide leaves its first 10 columns at 0.
    for (int32_t row = 0; row < area.height; ++row) {
        const int64_t y = int64_t(area.y) + row;
        if (y < 0 || y >= target.height)
            continue;
        for (int32_t column = 0; column < area.width; ++column) {
            const int64_t x = int64_t(area.x) + column;
            if (x < 0 || x >= target.width)
                continue;
            const float* from = &image[(size_t(y) * size_t(target.width) + size_t(x)) * 4];
            std::copy(from, from + 4, &pixels[(size_t(row) * size_t(area.width) + size_t(column)) * 4]);
        }
    }
    // The float pixels are converted into the request's format and channel, into the caller's
    // buffer.
    convertGrabPixels(pixels.data(), count, request.format, request.channel, request.buffer);
    request.width = area.width;
    request.height = area.height;
    return true;
}
