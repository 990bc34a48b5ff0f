#pragma once
// The plain records that cross the renderer interface. The caller owns them.

#include "data/slm_data_ref.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A copy of what the SLM shows, into the caller's buffer: rows top row first,
// each width x bytes per pixel long, without gaps.
struct GrabDataRequest {
    static constexpr int32_t WholeImage = -1;
    static constexpr int32_t DesktopCapture = -2;

    void* buffer = nullptr;
    uint64_t bufferSize = 0;
    // A canvas id, WholeImage or DesktopCapture.
    int32_t target = WholeImage;
    // For the single-channel formats: 0 red, 1 green, 2 blue, 3 alpha.
    int32_t channel = 0;
    // An SLMData::Format.
    int32_t format = 0;
    // Written back.
    int32_t width = 0;
    int32_t height = 0;
};

// A canvas: an id below SLMData::CanvasLimit and a rectangle of the SLM image.
struct SLMCanvasInfo {
    // In `flags` of a canvas handed to setCanvases: remove it.
    static constexpr int32_t RemoveCanvas = 0x1;

    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // 0 in the canvases the renderer reports.
    int32_t flags = 0;
};

struct SLMCanvasBinding {
    int32_t canvas = 0;
    SLMDataRef handle;
};

// An overlay function drawn over the canvases.
struct OverlayFunctionDesc {
    enum TargetBit : uint8_t {
        TargetCanvases = 0x1,
        TargetSlmDeferred = 0x2,
        TargetPreviewDeferred = 0x4,
    };

    int32_t id = 0;
    // The function's text; none when the client sent none. Owned, so that a
    // description handed out stays valid whatever happens to the overlay.
    std::optional<std::string> function;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::array<float, 4> weights{1.0f, 1.0f, 1.0f, 1.0f};
    // 0 to 3: how the overlay is combined with the image.
    int32_t mode = 0;
    // TargetBit values.
    uint8_t targetMask = 0;
};

struct CustomShaderError {
    enum Kind : int32_t {
        NoError = 0,
        Failed = 3,
        FailedWithMessage = 4,
    };

    std::string message;
    int32_t kind = NoError;
};

// The adapter to render on, as the device selection names it.
struct RendererAdapterInfo {
    // "nvidia", "amd", "intel" or an adapter description; null for none.
    const wchar_t* description = nullptr;
    uint32_t luidLowPart = 0;
    uint32_t luidHighPart = 0;
};
