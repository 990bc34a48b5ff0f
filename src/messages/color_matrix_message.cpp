/*
 * Encodes message 70 as a target byte and a float array; it is written only when valid, and
 * reported by its rule result after reading.
 */
#include "color_matrix_message.h"

#include "field_rules.h"

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

bool message_color_matrix_v1::valid() const
{
    // Only 9 or 16 values pass: a 3 x 3 or a 4 x 4 matrix.
    return (values.count == 9 || values.count == 16) && canvas_id >= 0;
}

uint8_t message_color_matrix_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    return net::write_result(out.write_u8(target) && out.write_f32_array(values.values.data(), values.count));
}

uint8_t message_color_matrix_v1::deserialize(uint32_t, const buffer& in)
{
    if (!(in.read_u8(target) && in.read_f32_array(values)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

void message_color_matrix_v1::reset()
{
    target = 0;
    values.count = 0;
}
