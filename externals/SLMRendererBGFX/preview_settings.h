#pragma once
// The preview widget's settings, handed to the renderer, which copies them.

#include <cstdint>

struct PreviewSettings {
    enum Flag : uint16_t {
        WavefrontCompensationShown = 0x1,
        ZernikeRadiusShown = 0x2,
        Fit = 0x4,
    };
    // In `canvas`: every canvas. Values below it select the screen capture.
    static constexpr int16_t AllCanvases = -1;

    // 0xRRGGBBAA.
    uint32_t clearColor = 0x000000FF;
    float scale = 1.0f;
    // The negated scroll bar values.
    int16_t scrollX = 0;
    int16_t scrollY = 0;
    // A canvas id, AllCanvases, or below that the screen capture; 255 (the
    // widget's start) counts as AllCanvases.
    int16_t canvas = 255;
    uint16_t flags = 0;
};
