/*
 * Derives an SLM material's key from the state of the handle and canvas. Each feature that changes
 * the generated program sets its bit, the handle's custom shader index goes in from bit 20, and
 * appendOverlayModeCodes adds the overlay slots' codes. Equal keys share one compiled program, so
 * any state that changes the shader text has to reach the key here. The type bits stay 0 for the
 * caller to fill in.
 */
#include "slm_material_key.h"

#include "canvas/sprite_canvas.h"
#include "data/color_table.h"
#include "data/slm_data_bgfx.h"

#include <cmath>

namespace {

// Indexed by bit position: entry 0 names 0x1 and entry 8 names 0x100, so the order must follow the
// FEAT_ values.
const char* const kFeatureNames[SLMFeatureCount] = {
    "FEAT_DATATEXTURE", "FEAT_PHASEVALUES", "FEAT_WIREFRAME",        "FEAT_ZERNIKE",    "FEAT_DEFERRED",
    "FEAT_INVERT",      "FEAT_TRANSFORM",   "FEAT_BEAMMANIPULATION", "FEAT_COLORTABLE",
};

bool hasTexture(const SLMDataBGFX& handle)
{
    const std::shared_ptr<SLMDataBGFX::TextureReference> texture = handle.texture();
    return texture && bgfx::isValid(texture->handle);
}

// A NaN counts as set.
bool nonZero(float value)
{
    // NaN is never equal to 0, so it counts as set. -0.0 equals 0 and counts as unset.
    return !(value == 0.0f);
}

bool hasColorTable(const SLMDataBGFX& handle)
{
    const std::shared_ptr<SLMData::ColorTable> table = handle.colorTable();
    const int32_t format = handle.size().format;
    // A table counts only when it has entries and the data format is neither RGB24 nor RGBA32.
    return table && table->count > 0 && format != SLMData::RGB24 && format != SLMData::RGBA32;
}

} // namespace

const char* slmFeatureName(int bit)
{
    return bit >= 0 && bit < SLMFeatureCount ? kFeatureNames[bit] : nullptr;
}

MaterialKey computeSLMMaterialKey(const SpriteSLMCanvas& canvas, const SLMDataBGFX& handle, bool wireframe,
                                  bool deferred, const OverlaySlotArray& overlays, int32_t count)
{
    MaterialKey key = 0;
    if (hasTexture(handle)) {
        key |= FEAT_DATATEXTURE;
        // Phase values are checked only when there is a data texture. A NaN or non-positive wrap
        // leaves the bit clear.
        if (handle.phaseWrap.load() > 0.0f)
            key |= FEAT_PHASEVALUES;
    }
    if (wireframe)
        key |= FEAT_WIREFRAME;
    if (canvas.zernikeEnabled())
        key |= FEAT_ZERNIKE;
    if (deferred)
        key |= FEAT_DEFERRED;
    if (handle.showFlags.load() & SLMData::InvertValues)
        key |= FEAT_INVERT;
    const SLMData::Beam beam = handle.beam();
    if (nonZero(beam.steerX) || nonZero(beam.steerY) || nonZero(beam.lens))
        key |= FEAT_BEAMMANIPULATION;
    // The beam is centred on the handle's shift, which the transform carries.
    const SLMData::Transform transform = handle.transform.load();
    // A scale within 0.0001 of 1 counts as none. A beam bit forces the transform bit even without
    // shift or scale.
    if (transform.shiftX != 0 || transform.shiftY != 0 || std::fabs(transform.scale - 1.0f) > 0.0001f ||
        (key & FEAT_BEAMMANIPULATION))
        key |= FEAT_TRANSFORM;
    if (hasColorTable(handle))
        key |= FEAT_COLORTABLE;
    // customShaderIndex reads this back as the 8 bits from bit 20.
    key |= MaterialKey(handle.customShader) << CustomShaderIndexShift;
    appendOverlayModeCodes(key, overlays, count);
    return key;
}
