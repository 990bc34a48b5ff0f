/*
 * Writes the declarations of a generated shader's main for either backend from one list. For
 * Direct3D they become main's parameter list, which appendMainDeclarations opens with "void
 * main(". For OpenGL they become global lines. appendMainOpening must follow: it closes the
 * parameter list or writes the OpenGL signature, then the body's brace. Two GLSL snippets shared
 * by the shader generators sit here as well.
 */
#include "shader_main_declarations.h"

#include "backend_preamble.h"

const char* const kGlslOutColor = R"(#if VERSION > 120
out vec4 out_color;
#else
#define out_color gl_FragColor
#endif
)";

const char* const kBytemodFunction = R"(vec4 bytemod(vec4 v)
{
  return mod_glsl(floor(v * 256.0), 256.0) / 255.0;
}
)";

bool hasGeneratedShaders(int kind)
{
    return isDirect3DKind(kind) || isOpenGLKind(kind);
}

void appendMainDeclarations(int kind, const std::vector<MainDeclaration>& declarations, ShaderText& text)
{
    const bool direct3D = isDirect3DKind(kind);
    // `last` is the last entry that has text for this backend. Entries with null text are skipped,
    // so the last parameter may not be the list's last entry. That parameter alone gets no
    // trailing comma.
    size_t last = declarations.size();
    for (size_t i = 0; i < declarations.size(); ++i)
        if (direct3D ? declarations[i].hlsl : declarations[i].glsl)
            last = i;
    if (direct3D)
        text.append("void main(\n");
    for (size_t i = 0; i < declarations.size(); ++i) {
        const MainDeclaration& each = declarations[i];
        const char* line = direct3D ? each.hlsl : each.glsl;
        if (!line)
            continue;
        // The #if and #endif lines enclose this one entry only.
        if (each.condition)
            text.append("#if ").append(each.condition).append("\n");
        if (direct3D)
            text.append("  ").append(line).append(i == last ? "\n" : ",\n");
        else
            text.append(line);
        if (each.condition)
            text.append("#endif\n");
    }
}

void appendMainOpening(int kind, ShaderText& text)
{
    text.append(isDirect3DKind(kind) ? ")\n{\n" : "void main()\n{\n");
}
