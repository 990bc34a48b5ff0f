/*
 * Formats material keys as hexadecimal text and names materials by type.
 */
#include "material_key.h"

#include <cinttypes>
#include <cstdio>

std::string materialKeyText(MaterialKey key)
{
    // Two characters for "0x", sixteen digits and the terminating zero.
    char text[19];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, key);
    return text;
}

std::string materialName(uint32_t type, MaterialKey key)
{
    switch (type) {
    case MaterialTypeSLM:
        return "SLM " + materialKeyText(key);
    case MaterialTypeDeferred:
        return "Deferred " + materialKeyText(key);
    default:
        return {};
    }
}
