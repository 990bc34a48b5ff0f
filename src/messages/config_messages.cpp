/*
 * Encodes message 20 as three bytes, instance, api id and bit width, followed by the api name
 * string. Message 60 is encoded as width, height, refresh rate and pixel size. Message 20 is
 * checked before writing and after reading. Message 60 has no rules, so any payload read in full
 * is accepted.
 */
#include "config_messages.h"

#include "field_rules.h"

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

bool message_config_slm_v1::valid() const
{
    // For example, instance 130 or api id 0 or 128 fails, and bits of 16 fails.
    return instance < 128 && api_id >= 1 && api_id <= 127 && (bits == 32 || bits == 64);
}

uint8_t message_config_slm_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    return net::write_result(out.write_u8(instance) && out.write_u8(api_id) && out.write_u8(bits) &&
                             out.write_string(api_name));
}

uint8_t message_config_slm_v1::deserialize(uint32_t, const buffer& in)
{
    if (!(in.read_u8(instance) && in.read_u8(api_id) && in.read_u8(bits) && in.read_string(api_name)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

void message_config_slm_v1::reset()
{
    instance = 0;
    api_id = 0;
    bits = 0;
    api_name.clear();
}

uint8_t message_slm_info_v1::serialize(buffer& out) const
{
    return net::write_result(out.write_u32(width) && out.write_u32(height) && out.write_f32(refresh_rate) &&
                             out.write_f64(pixel_size));
}

uint8_t message_slm_info_v1::deserialize(uint32_t, const buffer& in)
{
    // A short payload is the only failure; no field values are refused.
    if (!(in.read_u32(width) && in.read_u32(height) && in.read_f32(refresh_rate) && in.read_f64(pixel_size)))
        return result::payload_too_short;
    return result::ok;
}

bool message_slm_info_v1::execute(connection_process&, std::atomic<uint8_t>&)
{
    return false;
}

void message_slm_info_v1::reset()
{
    width = 0;
    height = 0;
    refresh_rate = 0.0f;
    pixel_size = 0.0;
}
