#pragma once
// A CPU reference of what the generated fragment shaders compute per pixel,
// for checking rendered pixels: the SLM material (phase wrap or grey level,
// colour table, inversion, custom function, colour matrix, overlays, beam
// manipulation, Zernike terms, cyclic shift, byte wrap and gamma, or the
// unwrapped sum for the deferred target) and the deferred material (byte wrap
// and gamma per canvas, Zernike ring, wavefront colours). It repeats the
// shaders' float arithmetic step by step from the values the materials put in
// their uniforms; it does not share code with them.
//
// Typical use: fill SlmUniforms with the handle's and the canvas's values,
// rasterise the material's quads (its vertex and index lists after a draw)
// with slmFragment per covered pixel, and compare toUnorm8 of the result with
// the pixels read back. Exact where the shader's result is an exact byte
// (k / 255); elsewhere (gamma, beam, Zernike) allow one level, counting 255
// and 0 as neighbours where the value wraps.

#include "materials/material_key.h"
#include "materials/vertex_declarations.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace slm_reference {

using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;
// Row-major, as canvases and overlay functions hold their colour matrices;
// the shader's mul(v, m) gives row j . v in channel j.
using Matrix = std::array<float, 16>;

constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The grey matrix of a new canvas: red into red, green and blue.
constexpr Matrix kRedToGrey{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

// A texture as the shaders sample it: point filtering, clamped coordinates,
// first row at v = 0. One-channel formats read (r, 0, 0, 1), RGB (r, g, b, 1).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Vec4> texels; // rows from the top

    Vec4 sample(Vec2 uv) const;
    Vec4& at(int x, int y) { return texels[size_t(y) * size_t(width) + size_t(x)]; }
    const Vec4& at(int x, int y) const { return texels[size_t(y) * size_t(width) + size_t(x)]; }

    static Image grey8(int width, int height, const std::vector<uint8_t>& bytes);
    static Image greyFloat(int width, int height, const std::vector<float>& values);
    static Image rgb8(int width, int height, const std::vector<uint8_t>& bytes);
};

// One overlay slot as the shader reads it.
struct Overlay {
    uint8_t code = 1;              // 1 add, 5 subtract, 2 multiply, 6 divide
    const Image* image = nullptr;  // null: an unbound texture, read as (0, 0, 0, 1)
    Matrix matrix{};
    Vec4 weights{1, 1, 1, 1};      // as the client gave them
    Vec4 transform{0, 0, 1, 1};    // (x / W, y / H, width / W, height / H)
};

// A custom shader's data_function: (position -1..1, texture uv, transform,
// colour, one colour-table entry per argument) -> colour.
using CustomFunction = std::function<Vec4(Vec2, Vec2, Vec3, Vec4, const std::vector<Vec4>&)>;

// The values one draw of the SLM material sets.
struct SlmUniforms {
    const Image* data = nullptr;
    float phaseWrap = 0;
    std::vector<Vec4> colorTable;
    Matrix colorMatrix = kRedToGrey;
    float gamma = 1;
    float cyclicShift = 0;
    // Shift in pixels and scale, as the handle holds them.
    int shiftX = 0;
    int shiftY = 0;
    float scale = 1;
    // Steer x, steer y and lens, as the handle holds them.
    Vec3 beam{0, 0, 0};
    // The canvas's 15 Zernike values: the radius in pixels, then the coefficients.
    std::array<float, 15> zernike{};
    float width = 0; // the canvas
    float height = 0;
    std::vector<Overlay> overlays; // the slots the shader reads, in order
    CustomFunction custom;         // none: no custom shader
    std::vector<int> customArguments;
};

// What the rasteriser interpolates for one fragment.
struct Fragment {
    Vec4 color{1, 1, 1, 1};
    Vec2 uv{0, 0};
    Vec2 uvScreen{0, 0};
};

// out_color of the SLM fragment shader of `key` (its feature bits).
Vec4 slmFragment(MaterialKey key, const SlmUniforms& uniforms, const Fragment& fragment);

// One canvas's entry of the deferred pass.
struct DeferredCanvas {
    float width = 0;
    float height = 0;
    float radius = 0; // the Zernike radius in pixels
    float gamma = 1;
};

// out_color of the deferred fragment shader of `key` (its feature bits) for
// the unwrapped sum `data` read from the offscreen image; uvScreen runs from
// -1 to 1 across the canvas, y down.
Vec4 deferredFragment(MaterialKey key, const DeferredCanvas& canvas, const std::vector<Overlay>& overlays,
                      Vec4 data, Vec2 uvScreen);

// Calls `shade` for each pixel centre of a width x height target covered by
// the triangles, with the vertex attributes interpolated as the rasteriser
// does; a pixel on an edge shared by two triangles is shaded once.
void rasterise(const std::vector<SLMVertexDeclaration>& vertices, const std::vector<uint32_t>& indices, int width,
               int height, const std::function<void(int x, int y, const Fragment&)>& shade);

// The canvas image of one SLM draw: `clear` where no quad lies.
std::vector<Vec4> drawSlm(MaterialKey key, const SlmUniforms& uniforms,
                          const std::vector<SLMVertexDeclaration>& vertices, const std::vector<uint32_t>& indices,
                          int width, int height, Vec4 clear = {0, 0, 0, 1});

// A value as an RGBA16F target stores it.
float toHalf(float value);
// A value as an 8-bit target stores it.
uint8_t toUnorm8(float value);
// |a - b| in grey levels, 255 and 0 being neighbours.
int wrappedDistance(uint8_t a, uint8_t b);

} // namespace slm_reference
