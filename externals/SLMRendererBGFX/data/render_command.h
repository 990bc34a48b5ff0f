#pragma once
// One request to the render thread: a pointer-sized payload and a type.

#include <cstdint>

struct RenderCommand {
    // Payloads: none unless said. A payload record belongs to the thread that
    // queued the command and waits for the answer, unless the command owns it.
    enum Type : int32_t {
        SlmWindowChanged = 0,
        CanvasesChanged = 1,
        PreviewRectChanged = 2,
        PreviewChanged = 3,
        Redraw = 4,
        UploadDataHandle = 5,     // the handle; the command owns one reference
        ShowDataHandle = 6,       // an SLMDataStateWaiter
        ShowDataHandles = 7,      // a block the command owns (show_data_handles_payload.h)
        DataHandleChanged = 8,    // none, or the handle (not looked at)
        GrabData = 9,             // promise of the grab response, then the request
        ZernikeChanged = 10,
        ColorMatrixChanged = 11,
        RenderTargetsChanged = 12,
        GetShownDataHandle = 14,  // promise of a handle pointer, then the canvas id
        OverlaysChanged = 16,     // the overlay id in the payload word
        OverlayDataChanged = 17,  // the overlay id in the payload word
        PresentSlmWindow = 18,    // a std::promise<bool> the command owns, answered once the frame is shown
    };

    void* payload = nullptr;
    int32_t type = Redraw;

    // Redraw, DataHandleChanged, ZernikeChanged, ColorMatrixChanged, the
    // overlay changes and unknown types: each brings the picture up to date
    // with what has changed before it runs (a frame, and for OverlaysChanged
    // a new selection of the overlays from the list as it is then), so the
    // pass of any command can carry them and one of each type and payload in
    // the queue does what several would.
    static bool bringsUpToDate(int32_t type)
    {
        switch (type) {
        case SlmWindowChanged:
        case CanvasesChanged:
        case PreviewRectChanged:
        case PreviewChanged:
        case UploadDataHandle:
        case ShowDataHandle:
        case ShowDataHandles:
        case GrabData:
        case RenderTargetsChanged:
        case GetShownDataHandle:
        case PresentSlmWindow:
            return false;
        default:
            return true;
        }
    }

    bool operator==(const RenderCommand& other) const
    {
        return payload == other.payload && type == other.type;
    }
    bool operator!=(const RenderCommand& other) const { return !(*this == other); }
};
