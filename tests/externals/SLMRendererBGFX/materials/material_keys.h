#pragma once
// The material keys the render thread can ask for, with every run of
// overlay slots, for tests that go through all of them.

#include "materials/slm_material_key.h"
#include "materials/sprite_material_deferred.h"

#include <vector>

namespace material_keys {

// Feature bits of SLM keys that computeSLMMaterialKey can give: phase values
// only with a texture, beam manipulation only with the transform it is
// centred by.
inline std::vector<MaterialKey> reachableSlmFeatures()
{
    std::vector<MaterialKey> keys;
    for (MaterialKey key = 0; key < (MaterialKey(1) << SLMFeatureCount); ++key) {
        if ((key & FEAT_PHASEVALUES) && !(key & FEAT_DATATEXTURE))
            continue;
        if ((key & FEAT_BEAMMANIPULATION) && !(key & FEAT_TRANSFORM))
            continue;
        keys.push_back(key);
    }
    return keys;
}

// Every deferred key the four feature bits can make.
inline std::vector<MaterialKey> deferredFeatures()
{
    std::vector<MaterialKey> keys;
    for (MaterialKey key = 0; key < 16; ++key)
        keys.push_back(key);
    return keys;
}

// The key with its first `slots` overlay slots in use, cycling through the
// four operations (add, subtract, multiply, divide).
inline MaterialKey withOverlaySlots(MaterialKey key, int slots)
{
    const uint8_t codes[4] = {1, 5, 2, 6};
    for (int slot = 0; slot < slots; ++slot)
        key |= MaterialKey(codes[(slot + int(key)) % 4]) << (32 + 8 * slot);
    return key;
}

} // namespace material_keys
