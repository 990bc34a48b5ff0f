/*
 * Hands out bgfx::Memory blocks that either own a buffer (alloc, copy) or point at caller data
 * with a release callback (makeRef); release turns each back into its Block.
 */
#include "memory_block.h"

#include <cstring>
#include <memory>

namespace bgfx {

namespace {

// Each Memory handed out here is a Block, which is what lets release cast back to it.
struct Block : Memory {
    std::unique_ptr<uint8_t[]> owned;
    ReleaseFn releaseFn = nullptr;
    void* userData = nullptr;
};

} // namespace

const Memory* alloc(uint32_t size)
{
    auto block = new Block;
    block->owned.reset(new uint8_t[size]);
    block->data = block->owned.get();
    block->size = size;
    return block;
}

const Memory* copy(const void* data, uint32_t size)
{
    const Memory* memory = alloc(size);
    // Skipped for zero bytes, where data need not point anywhere.
    if (size)
        std::memcpy(memory->data, data, size);
    return memory;
}

const Memory* makeRef(const void* data, uint32_t size, ReleaseFn releaseFn, void* userData)
{
    auto block = new Block;
    block->data = static_cast<uint8_t*>(const_cast<void*>(data));
    block->size = size;
    block->releaseFn = releaseFn;
    block->userData = userData;
    return block;
}

namespace detail {

void release(const Memory* memory)
{
    auto block = static_cast<const Block*>(memory);
    // Only makeRef blocks have a release function; owned buffers are freed by the unique_ptr when
    // the block is deleted.
    if (block && block->releaseFn)
        block->releaseFn(block->data, block->userData);
    delete block;
}

} // namespace detail

} // namespace bgfx
