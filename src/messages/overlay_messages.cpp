/*
 * Writes and reads the three overlay messages, each field in one fixed order. The rules are
 * checked before anything is written and again after every field has been read. A read that runs
 * out of bytes or is refused reports payload_too_short before any rule is checked.
 */
#include "overlay_messages.h"

#include "field_rules.h"

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

bool message_overlayfunc_set_v1::valid() const
{
    // Refuses an overlay id of 0, a zero or negative width or height, and more than max_weights
    // weights.
    return overlay_id != 0 && width > 0 && height > 0 && weights.count <= max_weights;
}

uint8_t message_overlayfunc_set_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    // The signed position and size go out as u16 with their bits unchanged, and deserialize reads
    // them back with read_i16, so an x of -5 arrives as -5.
    return net::write_result(out.write_u8(overlay_id) && out.write_string(function) &&
                             out.write_u16(uint16_t(x)) && out.write_u16(uint16_t(y)) &&
                             out.write_u16(uint16_t(width)) && out.write_u16(uint16_t(height)) &&
                             out.write_f32_array(weights.values.data(), weights.count) && out.write_u8(mode) &&
                             out.write_u8(target_mask));
}

uint8_t message_overlayfunc_set_v1::deserialize(uint32_t, const buffer& in)
{
    // More than max_weights weights already fail here, inside read_f32_array, so they report
    // payload_too_short rather than a rule result.
    if (!(in.read_u8(overlay_id) && in.read_string(function) && in.read_i16(x) && in.read_i16(y) &&
          in.read_i16(width) && in.read_i16(height) && in.read_f32_array(weights, max_weights) &&
          in.read_u8(mode) && in.read_u8(target_mask)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

void message_overlayfunc_set_v1::reset()
{
    overlay_id = 0;
    function.clear();
    x = 0;
    y = 0;
    width = 0;
    height = 0;
    // Only the count is cleared; the old weight values stay in the array but are no longer
    // counted.
    weights.count = 0;
    mode = 0;
    target_mask = 0;
}

uint8_t message_overlayfunc_setdata_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    return net::write_result(out.write_u8(overlay_id) && out.write_u32(handle_id) &&
                             out.write_f32_array(values.values.data(), values.count));
}

uint8_t message_overlayfunc_setdata_v1::deserialize(uint32_t, const buffer& in)
{
    if (!(in.read_u8(overlay_id) && in.read_u32(handle_id) && in.read_f32_array(values, max_values)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

void message_overlayfunc_setdata_v1::reset()
{
    overlay_id = 0;
    handle_id = 0;
    values.count = 0;
}

uint8_t message_overlayfunc_remove_v1::serialize(buffer& out) const
{
    if (overlay_id == 0)
        return result::invalid_values;
    return net::write_result(out.write_u8(overlay_id));
}

uint8_t message_overlayfunc_remove_v1::deserialize(uint32_t, const buffer& in)
{
    if (!in.read_u8(overlay_id))
        return result::payload_too_short;
    return net::rule_result(overlay_id != 0);
}
