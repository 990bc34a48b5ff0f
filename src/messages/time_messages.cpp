/*
 * Writes and reads the clock answer as one u64 and the request as no bytes.
 */
#include "time_messages.h"

#include "field_rules.h"

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

uint8_t message_sync_time_v1::serialize(buffer& out) const
{
    // The check runs before anything is written, so a time of 0, or one at or above 2^63, leaves
    // the buffer untouched.
    if (!valid())
        return result::invalid_values;
    return net::write_result(out.write_u64(time));
}

uint8_t message_sync_time_v1::deserialize(uint32_t, const buffer& in)
{
    if (!in.read_u64(time))
        return result::payload_too_short;
    return net::rule_result(valid());
}

bool message_sync_time_v1::execute(connection_process&, std::atomic<uint8_t>&)
{
    return false;
}

uint8_t message_sync_time_request_v1::serialize(buffer&) const
{
    return result::ok;
}

uint8_t message_sync_time_request_v1::deserialize(uint32_t, const buffer&)
{
    return result::ok;
}
