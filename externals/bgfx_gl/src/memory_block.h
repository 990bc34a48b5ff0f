#pragma once
// The blocks behind bgfx::Memory and their release by the call that takes them.

#include <bgfx/bgfx.h>

namespace bgfx::detail {

// Frees a block from alloc/copy, or hands a reference back through its
// release function. Null does nothing.
void release(const Memory* memory);

// Releases the block when the scope ends, whichever way it is left.
class MemoryGuard {
public:
    explicit MemoryGuard(const Memory* memory) : memory_(memory) {}
    ~MemoryGuard() { release(memory_); }
    MemoryGuard(const MemoryGuard&) = delete;
    MemoryGuard& operator=(const MemoryGuard&) = delete;

private:
    const Memory* memory_;
};

} // namespace bgfx::detail
