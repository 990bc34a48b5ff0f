/*
 * Creates and destroys static vertex and index buffers. Each GL buffer is kept beside a CPU copy
 * of its bytes and its layout or index size. uploadTransients streams one frame's transient data
 * into two shared buffers and records where it lives. vertexRange and indexRange then resolve a
 * draw's source to the GL buffer, its bytes and a range clamped to what exists.
 */
#include "gl_renderer.h"
#include "memory_block.h"

#include <algorithm>

namespace bgfx::detail {

namespace {

GLuint uploadBuffer(GLenum target, const Memory* mem)
{
    GLuint id = 0;
    glGenBuffers(1, &id);
    // The target is unbound again afterwards, so later code does not inherit the binding.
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
    // The bytes are also copied into a CPU vector, which vertexRange hands out as the range's
    // data.
    GlVertexBuffer buffer{uploadBuffer(GL_ARRAY_BUFFER, mem), {mem->data, mem->data + mem->size}, layout};
    const uint16_t idx = vertexBuffers_.add(buffer);
    // An index of UINT16_MAX means no slot was free; the GL buffer is deleted, and the invalid
    // index is returned as the handle.
    if (idx == UINT16_MAX)
        glDeleteBuffers(1, &buffer.id);
    return {idx};
}

IndexBufferHandle GlRenderer::createIndexBuffer(const Memory* mem, bool index32)
{
    MemoryGuard guard(mem);
    if (!mem)
        return BGFX_INVALID_HANDLE;
    GlIndexBuffer buffer{uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, mem), {mem->data, mem->data + mem->size},
                         index32 ? 4u : 2u};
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
    // The pointers and sizes are recorded every frame, even when zero; the GL upload is skipped
    // when there are no bytes.
    transientVertexData_ = recorder.transientVertices.at(0);
    transientVertexBytes_ = recorder.transientVertices.used();
    transientIndexData_ = recorder.transientIndices.at(0);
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

bool GlRenderer::vertexRange(const VertexSource& vertices, VertexRange& range)
{
    // The range starts as the transient buffer and is replaced when the draw names a stored
    // buffer. A draw without vertices fails.
    range = VertexRange{transientVertices_, &vertices.layout, transientVertexData_, transientVertexBytes_};
    if (vertices.source == Source::None)
        return false;
    if (vertices.source == Source::Buffer) {
        const GlVertexBuffer* stored = vertexBuffers_.get(vertices.buffer.idx);
        if (!stored)
            return false;
        range = VertexRange{stored->id, &stored->layout, stored->bytes.data(), uint32_t(stored->bytes.size())};
    }
    const uint32_t stride = range.layout->getStride();
    // A stride of 0 makes the total 0, so every start index fails.
    const uint32_t total = stride ? range.size / stride : 0;
    if (vertices.startVertex >= total)
        return false;
    range.first = vertices.startVertex;
    // The count is clamped to what remains; for example, 100 vertices with start 90 and num 20
    // give a count of 10.
    range.count = std::min(vertices.numVertices, total - vertices.startVertex);
    return true;
}

bool GlRenderer::indexRange(const IndexSource& indices, IndexRange& range)
{
    range = IndexRange{transientIndices_, transientIndexData_, transientIndexCount_, 2};
    if (indices.source == Source::Buffer) {
        const GlIndexBuffer* stored = indexBuffers_.get(indices.buffer.idx);
        if (!stored)
            return false;
        // The available count is bytes divided by index size; for example, 600 bytes of 4-byte
        // indices give 150.
        range = IndexRange{stored->id, stored->bytes.data(), uint32_t(stored->bytes.size()) / stored->indexBytes,
                           stored->indexBytes};
    }
    // A first index at or beyond the end fails, so with no transient indices uploaded, every
    // transient index draw fails.
    if (indices.firstIndex >= range.available)
        return false;
    range.first = indices.firstIndex;
    range.count = std::min(indices.numIndices, range.available - indices.firstIndex);
    return true;
}

} // namespace bgfx::detail
