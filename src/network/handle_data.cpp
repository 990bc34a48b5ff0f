/*
 * Writes and reads one HandleData as its 9 wire bytes in field order; each && chain stops at the
 * first field that fails.
 */
#include "handle_data.h"

#include "buffer.h"

namespace quorvel::network {

bool write_handle_data(buffer& out, const HandleData& entry)
{
    return out.write_u32(static_cast<uint32_t>(entry.handle_id)) &&
           out.write_u32(static_cast<uint32_t>(entry.show_value)) && out.write_u8(entry.canvas_id);
}

bool read_handle_data(const buffer& in, HandleData& entry)
{
    return in.read_i32(entry.handle_id) && in.read_i32(entry.show_value) && in.read_u8(entry.canvas_id);
}

} // namespace quorvel::network
