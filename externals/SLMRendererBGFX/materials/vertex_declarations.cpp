/*
 * Builds each vertex layout once, in a function-local static, so every buffer created shares it.
 * The attribute order, counts and types must match the struct fields: 8 + 4 + 8 + 8 = 28 bytes for
 * the SLM vertex. The deferred layout ends with two Int16 values marked as integers, so the shader
 * reads the canvas index unconverted.
 */
#include "vertex_declarations.h"

const bgfx::VertexLayout& SLMVertexDeclaration::layout()
{
    static const bgfx::VertexLayout made = [] {
        bgfx::VertexLayout layout;
        layout.begin()
            .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
            .add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Uint8, true)
            .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
            .add(bgfx::Attrib::TexCoord1, 2, bgfx::AttribType::Float)
            .end();
        return layout;
    }();
    return made;
}

const bgfx::VertexLayout& DeferredVertexDeclaration::layout()
{
    static const bgfx::VertexLayout made = [] {
        bgfx::VertexLayout layout;
        layout.begin()
            .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
            .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
            .add(bgfx::Attrib::TexCoord1, 2, bgfx::AttribType::Float)
            .add(bgfx::Attrib::TexCoord2, 2, bgfx::AttribType::Int16, false, true)
            .end();
        return layout;
    }();
    return made;
}
