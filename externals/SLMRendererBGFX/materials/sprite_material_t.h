#pragma once
// A sprite material with its vertex and index lists; every submit draws
// them through new buffers (the lists change from draw to draw). Indices
// have 32 bits: a tiled layout may need more than 65,536 vertices.

#include "sprite_material.h"
#include "vertex_declarations.h"

#include <cstdint>
#include <vector>

template <typename Vertex>
class SpriteMaterialT : public SpriteMaterial {
public:
    using SpriteMaterial::SpriteMaterial;

    ~SpriteMaterialT() override { destroyBuffers(); }

    bool submit(const MaterialRenderState& renderState) override
    {
        destroyBuffers();
        vertexBuffer = bgfx::createVertexBuffer(
            bgfx::copy(vertices.data(), uint32_t(vertices.size() * sizeof(Vertex))), Vertex::layout());
        indexBuffer = bgfx::createIndexBuffer(
            bgfx::copy(indices.data(), uint32_t(indices.size() * sizeof(uint32_t))), BGFX_BUFFER_INDEX32);
        return Material::submit(renderState);
    }

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

private:
    void destroyBuffers()
    {
        if (bgfx::isValid(vertexBuffer))
            bgfx::destroy(vertexBuffer);
        if (bgfx::isValid(indexBuffer))
            bgfx::destroy(indexBuffer);
        vertexBuffer = BGFX_INVALID_HANDLE;
        indexBuffer = BGFX_INVALID_HANDLE;
    }
};
