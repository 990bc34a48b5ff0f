#pragma once
// The vertices of the sprite materials (28 bytes each) and their layouts; in
// the shaders the attributes are a_position, a_color0, a_texcoord0 ...

#include <bgfx/bgfx.h>

#include <cstdint>

// A vertex of an SLM quad.
struct SLMVertexDeclaration {
    float x = 0, y = 0;             // canvas pixels
    uint32_t color = 0;             // 0xAABBGGRR, normalised bytes
    float u = 0, v = 0;             // texture coordinate (vertex_uv)
    float screenX = 0, screenY = 0; // the position from -1 to 1 across the canvas, y up

    static const bgfx::VertexLayout& layout();
};

// A vertex of the deferred pass's quads.
struct DeferredVertexDeclaration {
    float x = 0, y = 0;
    float u = 0, v = 0;             // in the offscreen image
    float screenX = 0, screenY = 0; // -1 to 1 across the canvas
    int16_t index[2] = {0, 0};      // the canvas's index, read as integers

    static const bgfx::VertexLayout& layout();
};
