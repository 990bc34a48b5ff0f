#pragma once
// The few bgfx declarations that data handles need before the OpenGL bgfx
// layer is in the build; its own header replaces this one (same names).

#include <cstdint>

namespace bgfx {

constexpr uint16_t kInvalidHandle = UINT16_MAX;

struct TextureHandle {
    uint16_t idx;
};

inline bool isValid(TextureHandle handle)
{
    return handle.idx != kInvalidHandle;
}

struct TextureFormat {
    enum Enum { R8, R32F, RGB8, RGBA8, Unknown };
};

} // namespace bgfx
