/*
 * Owns a material's bgfx program and submits its buffers with that program.
 */
#include "material.h"

#include <utility>

Material::Material(MaterialKey key, std::string name) : key(key), name(std::move(name))
{
}

Material::~Material()
{
    destroyProgram();
}

void Material::destroyProgram()
{
    if (bgfx::isValid(program))
        bgfx::destroy(program);
    // Resetting the handle makes a second destroy do nothing.
    program = BGFX_INVALID_HANDLE;
}

bool Material::submit(const MaterialRenderState& renderState)
{
    bgfx::setVertexBuffer(0, vertexBuffer);
    bgfx::setIndexBuffer(indexBuffer);
    bgfx::setState(renderState.state, 0);
    // BGFX_DISCARD_ALL drops the bound buffers and state after the submit.
    bgfx::submit(renderState.view, bgfx::isValid(leanProgram) ? leanProgram : program, 0, BGFX_DISCARD_ALL);
    return true;
}
