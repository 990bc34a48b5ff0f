#pragma once
// What the SLM and the deferred material share: the overlay functions in
// their generated shaders. Each overlay slot of a sprite has a mode code in
// bytes 4-7 of the material key; the shader mixes the overlay's texture,
// times its colour matrix and weights, into every pixel's value:
//
//   code 1 adds (mode 0), 5 subtracts (mode 1: weights negated),
//   2 multiplies (mode 2), 6 divides (mode 3: reciprocal weights),
//   0 for any other mode, which ends the run of slots the shader reads.

#include "canvas/sprite.h"
#include "material_key.h"
#include "shader_text.h"
#include "uniform_table.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct OverlayFunction;

using OverlaySlotArray = std::array<std::shared_ptr<const OverlayFunction>, SpriteSLMBase::OverlaySlots>;

uint8_t overlayModeCode(int32_t mode);
// Bytes 4-7 of `key` become the codes of the first `count` slots (0 for the rest).
void appendOverlayModeCodes(MaterialKey& key, const OverlaySlotArray& overlays, int32_t count);
// The code of slot `slot` (0-3).
constexpr uint8_t overlayCode(MaterialKey key, int slot)
{
    return uint8_t(key >> (32 + 8 * slot));
}
// Slots the shader reads: the leading run of non-zero codes (0-4).
int overlayRunLength(MaterialKey key);

// Where an overlay's texture is read, for a sprite of width x height pixels:
// (x / W, y / H, width / W, height / H). The shader samples at
// uv + xy * zw, uv running from 0 to 1 across the sprite, so a rectangle that
// covers the whole sprite maps its texture one to one.
std::array<float, 4> overlayTransform(const OverlayFunction& overlay, int32_t width, int32_t height);

class SpriteMaterialSharedData {
public:
    // The overlay uniforms of the slots in `key`, their declarations and the
    // lines that mix them into `data` (after "vec4 data = ..."); false,
    // writing nothing, when slot 0 has no code. `flip` turns the sprite's
    // screen y (up) into a texture row (down).
    static bool generateOverlayCode(int kind, MaterialKey key, bool flip, std::vector<UniformId>& uniforms,
                                    ShaderText& declarations, ShaderText& body);
    // Sets the overlay uniforms of the sprite's slots and binds their
    // textures from `firstStage` on; false when slot 0 is empty.
    static bool setOverlayUniforms(MaterialKey key, const SpriteSLMBase& sprite, uint8_t firstStage);
};
