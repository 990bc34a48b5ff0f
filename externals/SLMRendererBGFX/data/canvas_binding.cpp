/*
 * Binds a handle to a canvas with one compare-and-exchange on its canvas byte, after clearing any
 * error that an earlier show left.
 */
#include "canvas_binding.h"

namespace {

bool isShowError(int32_t code)
{
    switch (code) {
    case SLMData::ErrorDisplayFailed:
    case SLMData::ErrorCanvasNotFound:
    case SLMData::ErrorCanvasLocked:
    case SLMData::ErrorCustomShaderCompileFailed:
    case SLMData::ErrorHandleOfOtherInstance:
    case SLMData::ErrorCanvasOfOtherInstance:
        return true;
    default:
        return false;
    }
}

} // namespace

SLMData::ErrorCode bindDataHandleToCanvas(SLMData& handle, int32_t canvas)
{
    // The unsigned cast sends negative ids past the limit.
    if (uint32_t(canvas) >= SLMData::CanvasLimit)
        return SLMData::ErrorCanvasNotFound;
    if (isShowError(handle.errorCode.load())) {
        handle.state.store(SLMData::ReadyToRender);
        handle.errorCode.store(SLMData::NoError);
    }
    if (handle.state.load() == SLMData::Error)
        return SLMData::ErrorCode(handle.errorCode.load());
    uint8_t held = SLMData::NoCanvas;
    // When the exchange fails it loads the holder into held; a handle held by this same id still
    // counts as bound.
    if (handle.canvas.compare_exchange_strong(held, uint8_t(canvas)) || held == uint8_t(canvas))
        return SLMData::NoError;
    return SLMData::ErrorCanvasLocked;
}
