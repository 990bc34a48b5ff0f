/*
 * Maps a material type number to a new SLM or deferred material, moving the name in.
 */
#include "sprite_material_factory.h"

#include "sprite_material_deferred.h"
#include "sprite_material_slm.h"

#include <utility>

std::unique_ptr<Material> makeSpriteMaterial(uint32_t type, MaterialKey key, std::string name)
{
    switch (type) {
    case MaterialTypeSLM:
        return std::make_unique<SpriteMaterialSLM>(key, std::move(name));
    case MaterialTypeDeferred:
        return std::make_unique<SpriteMaterialDeferred>(key, std::move(name));
    default:
        // Callers get null for an unknown type and must check for it.
        return nullptr;
    }
}
