/*
 * Writes and reads message 40 with the u32 parts word first, then only the groups whose bit is
 * set, in the order settings, geometry, visibility.
 */
#include "preview_window_message.h"

#include "field_rules.h"

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

bool message_preview_window_v1::valid() const
{
    // An empty parts word is refused; zoom goes through net::is_non_negative only when the
    // settings part is sent, so with parts 0x2 a stale zoom is not looked at.
    return parts != 0 && (!has(settings_part) || net::is_non_negative(zoom));
}

uint8_t message_preview_window_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    return net::write_result(
        out.write_u32(parts) && (!has(settings_part) || (out.write_u32(settings) && out.write_f32(zoom))) &&
        (!has(geometry_part) || (out.write_u16(uint16_t(x)) && out.write_u16(uint16_t(y)) &&
                                 out.write_u16(uint16_t(width)) && out.write_u16(uint16_t(height)))) &&
        (!has(visibility_part) || out.write_bool(show)));
}

uint8_t message_preview_window_v1::deserialize(uint32_t, const buffer& in)
{
    // The reader decides from the parts word it has just read which groups follow, so serialize
    // must keep exactly this order.
    if (!(in.read_u32(parts) && (!has(settings_part) || (in.read_u32(settings) && in.read_f32(zoom))) &&
          (!has(geometry_part) ||
           (in.read_i16(x) && in.read_i16(y) && in.read_i16(width) && in.read_i16(height))) &&
          (!has(visibility_part) || in.read_bool(show))))
        return result::payload_too_short;
    return net::rule_result(valid());
}
