#pragma once
// Where a data handle's image lies on its canvas: one quad or a grid of
// tiles with their texture coordinates (flips, transposition), and black
// bars over the rest of the canvas. Rebuilt and submitted at every draw.

#include "sprite_material_t.h"
#include "vertex_declarations.h"

#include <cstdint>

using SLMQuadMaterial = SpriteMaterialT<SLMVertexDeclaration>;

struct QuadSize {
    int32_t width = 0;
    int32_t height = 0;
};

struct QuadShift {
    int16_t x = 0;
    int16_t y = 0;
};

struct QuadRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Lays out the quads of data `data` (texture `texture`, the data padded)
// on `canvas` by the show flags (SLMData::ShowFlag), scale and shift, and
// submits them. A canvas without area gets nothing; data or a texture
// without area gets bars only.
bool layoutSLMQuads(SLMQuadMaterial& material, const MaterialRenderState& renderState, QuadSize canvas,
                    QuadSize texture, QuadSize data, uint32_t showFlags, float scale, bool flipHorizontal,
                    bool flipVertical, QuadShift shift, bool bars);

// Whether the quads now in the material's lists (the last layout's, bars
// included) fill every pixel of `canvas`: the pixels whose centres they hold.
bool quadsCoverCanvas(const SLMQuadMaterial& material, QuadSize canvas);

// Four vertices and six indices of one rectangle (canvas pixels).
void addSLMQuad(SLMQuadMaterial& material, QuadRect uv, QuadRect position, QuadSize canvas, uint32_t color,
                bool transposed, bool flipHorizontal, bool flipVertical);
