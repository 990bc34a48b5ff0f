#pragma once
// The inputs, outputs and uniforms of a generated shader's main: global
// declarations for OpenGL, main's parameter list for Direct3D. The bodies
// of both backends are the same text.

#include "shader_text.h"

#include <vector>

// Direct3D 11 and 12, OpenGL and OpenGL ES; other renderers get no shaders.
bool hasGeneratedShaders(int kind);

struct MainDeclaration {
    const char* condition; // the #if expression around it; null for none
    const char* glsl;      // whole lines; null when OpenGL declares nothing
    const char* hlsl;      // one parameter without its comma; null for none
};

// For Direct3D "void main(" first, then every parameter followed by a comma
// except the last one listed.
void appendMainDeclarations(int kind, const std::vector<MainDeclaration>& declarations, ShaderText& text);
// "void main()" (OpenGL) or the closing ")" (Direct3D), and the body's "{".
void appendMainOpening(int kind, ShaderText& text);

// The fragment output for OpenGL: "out vec4 out_color;" past version 120,
// gl_FragColor before.
extern const char* const kGlslOutColor;
// bytemod(v): the byte that the unwrapped value v falls in, as 0 to 1.
extern const char* const kBytemodFunction;
