#pragma once
// The drawing that the render thread's loop runs in a pass: the canvas pass,
// the deferred passes into the SLM and preview windows, the offscreen target
// and the read-back of a grab. Render thread only; it works on the state of
// the SLMThreadRender it was made for.

#include "slm_renderer_records.h"

#include <cstdint>

class RenderPasses {
public:
    virtual ~RenderPasses() = default;

    // Once, right after the graphics layer has started.
    virtual void started() = 0;
    // Makes, keeps or removes the offscreen target for an SLM window of that
    // size as the deferred mode says; whether it is in use afterwards.
    virtual bool updateDeferredTarget(int32_t width, int32_t height) = 0;
    virtual void updatePreviewSprite() = 0;
    // Draws the canvases; sets `continuous` when one needs the next frame at once.
    virtual void renderDataHandles(bool offscreen, bool& continuous) = 0;
    // Whether the offscreen image may lack a canvas change made since the
    // last canvas pass: a new image or layout, or a canvas asked to be drawn
    // again. The deferred pass lays the canvases out as they are now.
    virtual bool canvasesOutdated() const = 0;
    // The offscreen image into the SLM window; whether it drew.
    virtual bool drawSlmWindow() = 0;
    virtual void drawPreview(bool offscreen) = 0;
    // Copies the request's area into its buffer and writes its width and
    // height; false when it cannot.
    virtual bool readBack(GrabDataRequest& request) = 0;
};
