#pragma once
// The preview widget's settings, handed to the renderer, which copies them.

#include <cstdint>

// Values of `PreviewSettings::canvas` besides a canvas id (0 to 127).
constexpr int8_t PreviewAllCanvases = -1;
// The renderer draws nothing of its own; the widget shows a capture of the screen.
constexpr int8_t PreviewScreenCapture = -2;

// Bits of `PreviewSettings::flags`.
enum PreviewFlag : uint16_t {
    PreviewFlagColorize = 0x1,
    PreviewFlagZernikeRadius = 0x2,
    PreviewFlagFit = 0x4,
};

struct PreviewSettings {
    // 0xRRGGBBAA.
    uint32_t clearColor = 0x000000FF;
    // Preview pixels per SLM pixel; 1 while fitting.
    float scale = 1.0f;
    // The negated scroll bar values.
    int16_t scrollX = 0;
    int16_t scrollY = 0;
    int8_t canvas = PreviewAllCanvases;
    uint8_t pad = 0;
    uint16_t flags = 0;
};
static_assert(sizeof(PreviewSettings) == 16, "the record the renderer copies");
