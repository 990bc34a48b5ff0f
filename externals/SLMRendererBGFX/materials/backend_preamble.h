#pragma once
// Generated shaders are written once in a GLSL-like dialect; the preamble of
// macros and small functions put in front makes the same text HLSL 5.0 or
// GLSL 1.10/1.30.
//
// Renderer kinds: 0 Direct3D 11, 1 Direct3D 12, 2 OpenGL, 3 OpenGL ES,
// 4 Vulkan, 5 Metal; -1 while no renderer runs.

#include "shader_text.h"

constexpr bool isDirect3DKind(int kind)
{
    return kind == 0 || kind == 1;
}

constexpr bool isOpenGLKind(int kind)
{
    return kind == 2 || kind == 3;
}

// "#define BOTTOM_LEFT 1" when the running renderer's texture origin is at
// the bottom left, then the preamble of the kind (none for other kinds).
void appendBackendPreamble(int kind, int version, ShaderText& text);
void appendBackendPreamble(int kind, int version, bool originBottomLeft, ShaderText& text);
