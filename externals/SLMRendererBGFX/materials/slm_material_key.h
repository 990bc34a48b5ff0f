#pragma once
// The key of an SLM material: which features its program is generated with
// (one compiled program per combination), the handle's custom shader index
// and the overlay mode codes of the canvas's overlay slots.

#include "material_key.h"
#include "sprite_material_shared_data.h"

#include <cstdint>

class SLMDataBGFX;
class SpriteSLMCanvas;

// Feature bits 0-8; each becomes the define line of its name.
constexpr MaterialKey FEAT_DATATEXTURE = 0x1;
constexpr MaterialKey FEAT_PHASEVALUES = 0x2;
// FEAT_WIREFRAME (0x4) is in material_key.h.
constexpr MaterialKey FEAT_ZERNIKE = 0x8;
constexpr MaterialKey FEAT_DEFERRED = 0x10;
constexpr MaterialKey FEAT_INVERT = 0x20;
constexpr MaterialKey FEAT_TRANSFORM = 0x40;
constexpr MaterialKey FEAT_BEAMMANIPULATION = 0x80;
constexpr MaterialKey FEAT_COLORTABLE = 0x100;
constexpr int SLMFeatureCount = 9;

// The define name of feature bit `bit` (0-8).
const char* slmFeatureName(int bit);

constexpr int CustomShaderIndexShift = 20;

constexpr uint8_t customShaderIndex(MaterialKey key)
{
    return uint8_t(key >> CustomShaderIndexShift);
}

// The key (type 0: the caller puts the type in) for drawing `handle` on
// `canvas`. Render thread: reads the handle's texture.
MaterialKey computeSLMMaterialKey(const SpriteSLMCanvas& canvas, const SLMDataBGFX& handle, bool wireframe,
                                  bool deferred, const OverlaySlotArray& overlays, int32_t count);
