/*
 * Runs each queued render command on the render thread; the answer tells the caller whether a
 * frame is wanted. Show commands append handles to their bound canvas, and uploads turn a handle's
 * pixels into a texture. Whole-image grabs and presents are parked in frameGrab_ and framePresent_
 * for the frame to answer, while other grabs and shown-handle queries are answered at once.
 */
#include "slm_thread_render.h"

#include "data/released_data_handles.h"
#include "data/show_data_handles_payload.h"
#include "data/slm_data_bgfx.h"

#include <utility>

namespace {

// Clamped, point-filtered sampling in every direction.
constexpr uint64_t kDataTextureFlags = BGFX_SAMPLER_UVW_CLAMP | BGFX_SAMPLER_POINT;

} // namespace

// offscreenInUse, canvasPass and slmWindowDrawn are the frame's flags, changed only by the
// commands that affect them; every other case leaves them as they were.
bool SLMThreadRender::dispatchCommand(const RenderCommand& command, bool& offscreenInUse, bool& canvasPass,
                                      bool& slmWindowDrawn)
{
    switch (command.type) {
    case RenderCommand::SlmWindowChanged:
        applySlmWindowSize();
        offscreenInUse = updateDeferredTarget();
        assignOverlays();
        return true;
    case RenderCommand::CanvasesChanged:
        applyCanvasChanges();
        return false;
    case RenderCommand::PreviewRectChanged:
        preview.applyPendingRect(true);
        passes_->updatePreviewSprite();
        assignOverlays();
        canvasPass = false;
        return true;
    case RenderCommand::PreviewChanged:
        canvasPass = false;
        slmWindowDrawn = false;
        return true;
    case RenderCommand::UploadDataHandle: {
        void* payload = command.payload;
        SLMDataRef handle;
        takeDataHandlePayload(payload, handle);
        // No handle: nothing to upload, no reservation to give back and no frame asked for.
        if (!handle)
            return false;
        // Released by the client while queued: nobody but this command can
        // reach it any more, so its pixels go without a texture.
        if (handle->id() != 0 || handle->referenceCount() > 1)
            uploadDataHandle(handle);
        // The reservation is given back whether or not the pixels were uploaded, so a skipped
        // upload does not keep it held.
        static_cast<SLMDataBGFX&>(*handle).giveBackUploadReservation();
        return false;
    }
    case RenderCommand::ShowDataHandle:
        return showDataHandle(*static_cast<SLMDataStateWaiter*>(command.payload));
    case RenderCommand::ShowDataHandles:
        return showDataHandles(command.payload);
    case RenderCommand::GrabData:
        return grabData(*static_cast<GrabDataCommand*>(command.payload));
    case RenderCommand::PresentSlmWindow:
        // The pass draws the SLM window when it is shown, as for a redraw.
        framePresent_ = static_cast<std::promise<bool>*>(command.payload);
        return true;
    case RenderCommand::RenderTargetsChanged:
        offscreenInUse = updateDeferredTarget();
        return true;
    case RenderCommand::GetShownDataHandle:
        answerShownDataHandle(*static_cast<ShownDataHandleQuery*>(command.payload));
        return false;
    case RenderCommand::OverlaysChanged:
        // runPass asked the canvases that had the overlay to draw again; now
        // those that have it after the re-selection.
        assignOverlays();
        redrawCanvasesWithOverlay(OverlayFunctionList::idOf(command));
        return true;
    case RenderCommand::OverlayDataChanged:
        redrawCanvasesWithOverlay(OverlayFunctionList::idOf(command));
        return true;
    default:
        // Redraw, DataHandleChanged, ZernikeChanged, ColorMatrixChanged and
        // unknown types only ask for a frame (the canvases whose parameters
        // changed were asked to draw again).
        return true;
    }
}

bool SLMThreadRender::updateDeferredTarget()
{
    // Sized to the SLM window's current rectangle; the answer says whether an offscreen target is
    // in use.
    const NativeRect window = slmWindow.rect();
    return passes_->updateDeferredTarget(window.width, window.height);
}

bool SLMThreadRender::showDataHandle(SLMDataStateWaiter& waiter)
{
    SLMData* handle = waiter.data.get();
    if (!handle) {
        waiter.promise.set_value(SLMData::ErrorInvalidHandle);
        return false;
    }
    SLMCanvas* canvas = canvases.find(handle->canvas.load());
    if (!canvas) {
        rejectShow(*handle);
        waiter.promise.set_value(SLMData::ErrorCanvasNotFound);
        return false;
    }
    // Marked waiting before the append, so the handle is already in that state by the time the
    // canvas holds the entry.
    handle->enterWaitingForRendering();
    return canvas->append(SLMCanvas::Entry{waiter.data, &waiter.promise});
}

bool SLMThreadRender::showDataHandles(void* payload)
{
    std::vector<SLMDataRef> handles;
    takeShowDataHandles(payload, handles);
    bool drawing = false;
    for (SLMDataRef& handle : handles) {
        if (!handle)
            continue;
        if (SLMCanvas* canvas = canvases.find(handle->canvas.load()))
            drawing = canvas->append(SLMCanvas::Entry{std::move(handle), nullptr}) || drawing;
        else
            rejectShow(*handle);
    }
    return drawing;
}

void SLMThreadRender::rejectShow(SLMData& handle)
{
    // Unbound, so that a show to a canvas that exists can take it.
    uint8_t bound = handle.canvas.load();
    // Compare-exchange against the value just read: if another thread bound the handle to a
    // different canvas meanwhile, that binding stays and only this stale one would have been
    // cleared.
    handle.canvas.compare_exchange_strong(bound, SLMData::NoCanvas);
    handle.setError(SLMData::ErrorCanvasNotFound);
}

void SLMThreadRender::answerShownDataHandle(ShownDataHandleQuery& query)
{
    SLMDataRef shown;
    // Ids outside 0 to CanvasLimit - 1, or with no canvas, answer with a null reference.
    if (query.canvas >= 0 && query.canvas < SLMData::CanvasLimit)
        if (const SLMCanvas* canvas = canvases.find(query.canvas))
            shown = canvas->shownHandle();
    query.promise.set_value(shown.detach());
}

bool SLMThreadRender::grabData(GrabDataCommand& grab)
{
    // A whole-image grab needs the frame about to be drawn, so the render pass answers it through
    // frameGrab_ and a frame is asked for; other targets are read back now.
    if (grab.request.target == GrabDataRequest::WholeImage) {
        frameGrab_ = &grab;
        return true;
    }
    answerGrab(grab);
    return false;
}

void SLMThreadRender::answerGrab(GrabDataCommand& grab)
{
    GrabDataResponse response;
    // A failed read-back answers with a default response; a good one reports the requested width
    // and height.
    if (passes_->readBack(grab.request))
        response = GrabDataResponse{grab.request.width, grab.request.height};
    grab.promise.set_value(response);
}

bool SLMThreadRender::uploadDataHandle(const SLMDataRef& reference)
{
    auto& handle = static_cast<SLMDataBGFX&>(*reference);
    std::shared_ptr<SLMDataBGFX::TextureReference> texture = handle.texture();
    // A late upload ran first; the image may point at pixels given back since.
    if (texture && bgfx::isValid(texture->handle))
        return true;

    handle.setState(SLMData::TransferringData);
    const ImageContainer& image = handle.image;
    bgfx::TextureHandle made BGFX_INVALID_HANDLE;
    // Without pixel data no texture is made, made stays invalid and the handle ends in the
    // out-of-video-memory error below.
    if (image.data)
        made = bgfx::createTexture2D(
            uint16_t(image.width), uint16_t(image.height), image.numMips > 1, image.numLayers, image.format,
            kDataTextureFlags, bgfx::makeRef(static_cast<const uint8_t*>(image.data) + image.offset, image.size),
            handle.imagePitch);
    if (!texture) {
        texture = std::make_shared<SLMDataBGFX::TextureReference>();
        handle.setTexture(texture);
    }
    // Stored even when invalid, so a repeated upload does not take the early return above.
    texture->handle = made;
    handle.releasePixelMemoryOnce();

    const bool valid = bgfx::isValid(made);
    if (valid)
        handle.setState(SLMData::ReadyToRender);
    else
        handle.setError(SLMData::ErrorOutOfVideoMemory);
    deleteReleasedDataHandles();
    return valid;
}
