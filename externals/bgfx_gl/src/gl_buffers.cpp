#include "gl_renderer.h"
#include "memory_block.h"

namespace bgfx::detail {

namespace {

GLuint uploadBuffer(GLenum target, const Memory* mem)
{
    GLuint id = 0;
    glGenBuffers(1, &id);
    glBindBuffer(target, id);
    glBufferData(target, mem->size, mem->data, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return id;
}

} // namespace

VertexBufferHandle GlRenderer::createVertexBuffer(const Memory* mem, const VertexLayout& layout)
{
    MemoryGuard guard(mem);
    if (!mem || layout.getStride() == 0)
        return BGFX_INVALID_HANDLE;
    GlVertexBuffer buffer{uploadBuffer(GL_ARRAY_BUFFER, mem), mem->size, layout};
    const uint16_t idx = vertexBuffers_.add(buffer);
    if (idx == UINT16_MAX)
        glDeleteBuffers(1, &buffer.id);
    return {idx};
}

IndexBufferHandle GlRenderer::createIndexBuffer(const Memory* mem, bool index32)
{
    MemoryGuard guard(mem);
    if (!mem)
        return BGFX_INVALID_HANDLE;
    GlIndexBuffer buffer{uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, mem), mem->size, index32 ? 4u : 2u};
    const uint16_t idx = indexBuffers_.add(buffer);
    if (idx == UINT16_MAX)
        glDeleteBuffers(1, &buffer.id);
    return {idx};
}

void GlRenderer::destroyVertexBuffer(uint16_t idx)
{
    if (GlVertexBuffer* buffer = vertexBuffers_.get(idx)) {
        glDeleteBuffers(1, &buffer->id);
        vertexBuffers_.remove(idx);
    }
}

void GlRenderer::destroyIndexBuffer(uint16_t idx)
{
    if (GlIndexBuffer* buffer = indexBuffers_.get(idx)) {
        glDeleteBuffers(1, &buffer->id);
        indexBuffers_.remove(idx);
    }
}

void GlRenderer::uploadTransients(Recorder& recorder)
{
    transientVertexBytes_ = recorder.transientVertices.used();
    transientIndexCount_ = recorder.transientIndices.used() / 2;
    if (recorder.transientVertices.used()) {
        glBindBuffer(GL_ARRAY_BUFFER, transientVertices_);
        glBufferData(GL_ARRAY_BUFFER, recorder.transientVertices.used(), recorder.transientVertices.at(0),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (recorder.transientIndices.used()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, transientIndices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, recorder.transientIndices.used(), recorder.transientIndices.at(0),
                     GL_STREAM_DRAW);
    }
}

} // namespace bgfx::detail
