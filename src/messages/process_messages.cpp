/*
 * Serializes the process action and the rendering mode as one byte each, and the quit notice as no
 * bytes at all.
 */
#include "process_messages.h"

#include "field_rules.h"

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

namespace {

// Messages 30 and 80 are one byte without a rule.
uint8_t read_single_byte(const buffer& in, uint8_t& value)
{
    // A missing byte is the only failure; every value of the byte is accepted.
    return in.read_u8(value) ? result::ok : result::payload_too_short;
}

} // namespace

uint8_t message_process_action_v1::serialize(buffer& out) const
{
    return net::write_result(out.write_u8(action));
}

uint8_t message_process_action_v1::deserialize(uint32_t, const buffer& in)
{
    // The action byte is stored unchecked, including values that have no meaning.
    return read_single_byte(in, action);
}

uint8_t message_rendering_mode_v1::serialize(buffer& out) const
{
    return net::write_result(out.write_u8(mode));
}

uint8_t message_rendering_mode_v1::deserialize(uint32_t, const buffer& in)
{
    return read_single_byte(in, mode);
}

bool message_rendering_mode_v1::execute(connection_process&, std::atomic<uint8_t>&)
{
    return true;
}

uint8_t message_process_quit_v1::serialize(buffer&) const
{
    // With no payload, both writing and reading succeed without touching the buffer.
    return result::ok;
}

uint8_t message_process_quit_v1::deserialize(uint32_t, const buffer&)
{
    return result::ok;
}

bool message_process_quit_v1::execute(connection_process&, std::atomic<uint8_t>&)
{
    return false;
}
