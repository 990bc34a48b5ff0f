/*
 * Converts one canvas to and from its wire form, field by field in a fixed order, with each
 * function returning false at the first buffer call that fails.
 */
#include "canvas.h"

#include "buffer.h"

namespace quorvel::network {

bool write_canvas(buffer& out, const QUORVEL::Canvas& canvas)
{
    // Each signed field is sent as unsigned 16 bits by modular conversion, so x = -1 goes out as
    // 65535.
    return out.write_u8(canvas.id) && out.write_u16(static_cast<uint16_t>(canvas.x)) &&
           out.write_u16(static_cast<uint16_t>(canvas.y)) && out.write_u16(static_cast<uint16_t>(canvas.width)) &&
           out.write_u16(static_cast<uint16_t>(canvas.height));
}

bool read_canvas(const buffer& in, QUORVEL::Canvas& canvas)
{
    // A failed read stops the chain, leaving the later fields as they were, so on false the canvas
    // may be partly filled.
    return in.read_u8(canvas.id) && in.read_i16(canvas.x) && in.read_i16(canvas.y) && in.read_i16(canvas.width) &&
           in.read_i16(canvas.height);
}

} // namespace quorvel::network
