/*
 * The any-thread side of canvases and overlay functions, and the render-thread steps that apply
 * them. Callers change a canvas under the canvas map's mutex (through withCanvas) or queue
 * operations on the map, then queue a command so that the render loop takes up the change in a
 * pass. setCanvases, setSlmWindowSize and a waiting clearCanvas block in waitUntil until a pass
 * has done the work or the loop has ended. On the render thread, applyCanvasChanges and
 * applySlmWindowSize carry out what was queued, and the overlay list is read under its own mutex.
 */
#include "slm_thread_render.h"

#include <chrono>

// The canvas mutex is held for the whole of `use`, so the callback must not take it again or wait
// for the render thread.
bool SLMThreadRender::withCanvas(int32_t id, const std::function<void(SLMCanvas&)>& use)
{
    std::lock_guard<std::mutex> lock(canvases.mutex());
    SLMCanvas* canvas = canvases.find(id);
    if (!canvas)
        return false;
    use(*canvas);
    return true;
}

bool SLMThreadRender::setCanvases(const SLMCanvasInfo* entries, int32_t count, bool replace)
{
    const NativeRect window = slmWindow.rect();
    // A window whose width or height is below 1 refuses every layout, so the SLM window needs a
    // size first.
    if (!entries || count <= 0 || window.width < 1 || window.height < 1)
        return false;
    std::vector<int32_t> added;
    bool accepted = canvases.queueOperations(entries, count, replace, added);
    // A dropped repeat is harmless: the CanvasesChanged already queued applies these operations
    // too, and a loop that has ended is caught by the wait below.
    queueCommand(RenderCommand{nullptr, RenderCommand::CanvasesChanged});
    // waitUntil returns early once the loop stops. Operations no pass applied are discarded, so
    // that a later start does not apply them.
    if (!waitUntil([this] { return !canvases.operationsPending(); })) {
        // The loop ended before it could apply them.
        canvases.discardOperations();
        return false;
    }
    // An add that found no free view was skipped.
    std::lock_guard<std::mutex> lock(canvases.mutex());
    // `added` holds the ids this call tried to add. Any id missing now found no free view, which
    // makes the result false even though the rest of the layout was applied.
    for (int32_t id : added)
        accepted = accepted && canvases.find(id);
    return accepted;
}

bool SLMThreadRender::getCanvases(std::vector<SLMCanvasInfo>& out)
{
    out.clear();
    std::lock_guard<std::mutex> lock(canvases.mutex());
    for (const auto& [id, canvas] : canvases.canvases())
        out.push_back(SLMCanvasInfo{id, canvas->content.x, canvas->content.y, canvas->content.width,
                                    canvas->content.height, 0});
    return true;
}

bool SLMThreadRender::getCanvas(int32_t id, SLMCanvasInfo& out)
{
    if (id < 0 || id >= SLMData::CanvasLimit)
        return false;
    return withCanvas(id, [&](SLMCanvas& canvas) {
        out = SLMCanvasInfo{id, canvas.content.x, canvas.content.y, canvas.content.width, canvas.content.height, 0};
    });
}

void SLMThreadRender::getCanvasNames(std::map<int32_t, std::string>& names)
{
    std::lock_guard<std::mutex> lock(canvases.mutex());
    for (const auto& [id, canvas] : canvases.canvases())
        names[id] = canvas->name;
}

bool SLMThreadRender::clearCanvas(int32_t id, bool wait)
{
    // The unsigned cast also refuses negative ids, because -1 becomes a value far above
    // CanvasLimit.
    if (uint32_t(id) >= SLMData::CanvasLimit)
        return false;
    if (!withCanvas(id, [](SLMCanvas& canvas) { canvas.requestClear(); }))
        return false;
    // Redraw wakes the loop so that a pass empties the canvas.
    queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
    if (wait) {
        bool cleared = false;
        // The wait ends when the clear is done, when the canvas no longer exists, or when the loop
        // ends. The call returns true in every case.
        waitUntil([&] {
            return !withCanvas(id, [&](SLMCanvas& canvas) { cleared = !canvas.clearRequested(); }) || cleared;
        });
    }
    return true;
}

bool SLMThreadRender::canvasParametersReady(int32_t canvas) const
{
    // Ids are not checked against CanvasLimit here: an id with no canvas makes withCanvas return
    // false.
    return initResult_.load() == InitDone && canvas >= 0;
}

bool SLMThreadRender::getColorMatrix(int32_t canvas, int32_t target, float* values, int32_t kind)
{
    if (!canvasParametersReady(canvas) || !SpriteSLMCanvasBase::isMatrixKind(kind) || !values)
        return false;
    return withCanvas(canvas, [&](SLMCanvas& found) { found.getMatrix(target, values, kind); });
}

bool SLMThreadRender::setColorMatrix(int32_t canvas, int32_t target, const float* values, int32_t kind)
{
    if (!canvasParametersReady(canvas) || !SpriteSLMCanvasBase::isMatrixKind(kind) || !values)
        return false;
    // The new matrix and the redraw request are set while the mutex is held once.
    if (!withCanvas(canvas, [&](SLMCanvas& found) {
            found.setMatrix(target, values, kind);
            found.requestRedraw();
        }))
        return false;
    queueCommand(RenderCommand{nullptr, RenderCommand::ColorMatrixChanged});
    return true;
}

bool SLMThreadRender::getZernikeValues(int32_t canvas, SLMRenderer3D::ZernikeValues& values)
{
    if (!canvasParametersReady(canvas))
        return false;
    return withCanvas(canvas, [&](SLMCanvas& found) { values = found.zernikeValues(); });
}

bool SLMThreadRender::setZernikeValues(int32_t canvas, const float* values, int32_t count)
{
    // A count of 0 needs no values pointer. A count above ZernikeValueCount is refused.
    if (!canvasParametersReady(canvas) || count < 0 || count > SLMRenderer3D::ZernikeValueCount ||
        (count > 0 && !values))
        return false;
    if (!withCanvas(canvas, [&](SLMCanvas& found) {
            found.setZernikeValues(values, count);
            found.requestRedraw();
        }))
        return false;
    queueCommand(RenderCommand{nullptr, RenderCommand::ZernikeChanged});
    return true;
}

void SLMThreadRender::applyCanvasChanges()
{
    // Overlays are selected again after the layout, so added canvases get their overlay slots.
    canvases.applyOperations();
    assignOverlays();
}

void SLMThreadRender::setSlmWindowSize(int32_t width, int32_t height)
{
    slmWindow.setPendingRect(NativeRect{0, 0, width, height});
    // Each call gets the next ticket. Example: calls with tickets 1 and 2 are both released by one
    // pass that reads asked = 2.
    const uint64_t ticket = slmWindowSizesAsked_.fetch_add(1) + 1;
    // Dropped only behind a queued one, which takes this size too.
    queueCommand(RenderCommand{nullptr, RenderCommand::SlmWindowChanged});
    waitUntil([&] { return slmWindowSizesTaken_.load() >= ticket; });
}

void SLMThreadRender::applySlmWindowSize()
{
    // asked is read before the pending rect. A size set after this read waits for its own queued
    // command, so taken never covers a rect that was not read.
    const uint64_t asked = slmWindowSizesAsked_.load();
    const NativeRect rect = slmWindow.pendingRect();
    slmWindowSizesTaken_.store(asked);
    slmWindow.setRect(rect);
    bgfx::setViewRect(SlmWindowView, uint16_t(rect.x), uint16_t(rect.y), uint16_t(rect.width), uint16_t(rect.height));
    // Resizes the SLM window's back buffer and keeps the reset flags and format from start-up.
    bgfx::reset(uint32_t(rect.width), uint32_t(rect.height), resolution.reset, resolution.format);
    const SpriteRect whole{0, 0, rect.width, rect.height};
    // Canvas 0 is given the whole window, and so is the deferred sprite below.
    withCanvas(0, [&](SLMCanvas& canvas) { canvas.setRect(whole); });
    if (slmWindowSprite) {
        slmWindowSprite->content = whole;
        slmWindowSprite->setViewRect(whole);
    }
    bool previewLive;
    {
        // The preview widget's thread creates and destroys that window, so the check is made under
        // its mutex.
        std::lock_guard<std::mutex> lock(preview.windowMutex);
        previewLive = preview.windowLive() && preview.hasFrameBuffer();
    }
    if (previewLive)
        preview.applyPendingRect(false);
}

void SLMThreadRender::assignOverlays()
{
    std::lock_guard<std::mutex> lock(overlays.mutex());
    for (const auto& entry : canvases.canvases())
        entry.second->selectOverlays(overlays.functions(), OverlayFunctionDesc::TargetCanvases);
    if (slmWindowSprite)
        slmWindowSprite->selectOverlays(overlays.functions(), OverlayFunctionDesc::TargetSlmDeferred);
    if (previewSprite)
        previewSprite->selectOverlays(overlays.functions(), OverlayFunctionDesc::TargetPreviewDeferred);
}

void SLMThreadRender::updateOverlays(SpriteSLMBase& sprite)
{
    std::lock_guard<std::mutex> lock(overlays.mutex());
    sprite.updateOverlays(overlays.functions());
}

void SLMThreadRender::redrawCanvasesWithOverlay(int32_t id)
{
    std::lock_guard<std::mutex> lock(overlays.mutex());
    for (const auto& entry : canvases.canvases())
        if (entry.second->holdsOverlay(id))
            entry.second->requestRedraw();
}

bool SLMThreadRender::setOverlayFunction(const OverlayFunctionDesc& desc)
{
    // define returns the command to queue, and this call always reports true.
    queueCommand(overlays.define(desc));
    return true;
}

bool SLMThreadRender::removeOverlayFunction(int32_t id)
{
    // False when the list has no overlay with that id. Nothing is queued in that case.
    if (!overlays.remove(id))
        return false;
    queueCommand(OverlayFunctionList::command(RenderCommand::OverlaysChanged, id));
    return true;
}

bool SLMThreadRender::setOverlayFunctionData(int32_t id, const SLMDataRef& handle, const float* matrix)
{
    using namespace std::chrono_literals;
    // Blocks for up to 10 s until the handle reaches ReadyToRender. A timeout or any error refuses
    // the call.
    if (!handle || handle->waitForState(SLMData::ReadyToRender, 10000ms) != SLMData::NoError)
        return false;
    const auto& data = static_cast<const SLMDataBGFX&>(*handle);
    if (!overlays.setData(id, data, matrix))
        return false;
    const std::shared_ptr<SLMDataBGFX::TextureReference> texture = data.texture();
    // Without a valid texture, no OverlayDataChanged is queued and the call returns false.
    if (!texture || !bgfx::isValid(texture->handle))
        return false;
    queueCommand(OverlayFunctionList::command(RenderCommand::OverlayDataChanged, id));
    return true;
}

bool SLMThreadRender::getOverlayFunctions(std::vector<OverlayFunctionDesc>& out)
{
    overlays.describe(out);
    return true;
}
