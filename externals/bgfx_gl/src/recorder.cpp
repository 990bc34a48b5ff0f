/*
 * Bump allocation for transient data, and moving each pending draw into its view's frame.
 */
#include "recorder.h"

namespace bgfx::detail {

uint32_t TransientArena::alignedUsed(uint32_t align) const
{
    // Rounds up to the alignment: used 10 with align 4 gives 12; an align of 0 or 1 leaves it as
    // is.
    return align > 1 ? (used_ + align - 1) / align * align : used_;
}

uint32_t TransientArena::available(uint32_t align) const
{
    const uint32_t start = alignedUsed(align);
    return start < capacity_ ? capacity_ - start : 0;
}

uint32_t TransientArena::take(uint32_t bytes, uint32_t align)
{
    // Fails without moving used_, so a later, smaller block may still fit.
    if (bytes > available(align))
        return UINT32_MAX;
    const uint32_t offset = alignedUsed(align);
    used_ = offset + bytes;
    return offset;
}

void Recorder::submit(ViewId id, ProgramHandle program, uint8_t discard)
{
    pending.program = program;
    // Copied, so the pending settings carry over to the next draw; otherwise they are moved out
    // and reset to the defaults.
    if (discard == BGFX_DISCARD_NONE) {
        frames[id].draws.push_back(pending);
        return;
    }
    frames[id].draws.push_back(std::move(pending));
    pending = Draw();
}

void Recorder::endFrame()
{
    for (ViewFrame& frame : frames) {
        frame.draws.clear();
        frame.blits.clear();
        frame.touched = false;
    }
    readBacks.clear();
    transientVertices.reset();
    transientIndices.reset();
}

} // namespace bgfx::detail
