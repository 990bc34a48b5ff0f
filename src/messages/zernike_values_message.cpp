/*
 * Writes and reads message 90 as a canvas id byte followed by an f32 array of coefficients.
 */
#include "zernike_values_message.h"

#include "field_rules.h"
#include "SLMRendererBGFX/data/slm_data.h"

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

bool message_zernike_values_v1::valid() const
{
    // The canvas id must lie below SLMData::CanvasLimit; a count over 15 fails here when writing
    // and inside read_f32_array when reading.
    return canvas_id < SLMData::CanvasLimit && values.count <= max_values;
}

uint8_t message_zernike_values_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    return net::write_result(out.write_u8(canvas_id) && out.write_f32_array(values.values.data(), values.count));
}

uint8_t message_zernike_values_v1::deserialize(uint32_t, const buffer& in)
{
    if (!(in.read_u8(canvas_id) && in.read_f32_array(values, max_values)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

void message_zernike_values_v1::reset()
{
    canvas_id = 0;
    values.count = 0;
}
