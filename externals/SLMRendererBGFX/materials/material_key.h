#pragma once
// The key of a shader material: feature bits in bits 0-8, the custom shader
// index in bits 20-27, the material type in bits 28-31 and one overlay mode
// code per overlay slot in bytes 4-7. One material exists per key.

#include <cstdint>
#include <string>

using MaterialKey = uint64_t;

enum MaterialType : uint32_t {
    MaterialTypeSLM = 1,
    MaterialTypeDeferred = 2,
};

// SLM materials: every vertex gets its corner's colour, which the wireframe
// shader outlines.
constexpr MaterialKey FEAT_WIREFRAME = 0x4;

constexpr MaterialKey withMaterialType(MaterialKey key, uint32_t type)
{
    return (key & ~MaterialKey(0xF0000000u)) | (MaterialKey(type & 0xFu) << 28);
}

// "0x" and 16 upper-case hexadecimal digits.
std::string materialKeyText(MaterialKey key);
// "SLM 0x..." or "Deferred 0x..."; empty for other types.
std::string materialName(uint32_t type, MaterialKey key);
