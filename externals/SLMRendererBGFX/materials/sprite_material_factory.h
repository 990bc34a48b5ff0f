#pragma once
// The render thread's material map makes its materials here: SLM materials
// for type 1, deferred materials for type 2.

#include "material_map.h"

#include <memory>
#include <string>

std::unique_ptr<Material> makeSpriteMaterial(uint32_t type, MaterialKey key, std::string name);
