/*
 * Encodes and decodes the canvas layout messages. Message 170 carries the canvas list followed by
 * the failed flag, and message 180 appends a mode byte after those fields by reusing the base
 * class's methods. Both check the same canvas rules before writing and again after reading. A list
 * that breaks them is therefore never sent, and a received one reports the rule result.
 */
#include "canvas_messages.h"

#include "field_rules.h"
#include "SLMRendererBGFX/data/slm_data.h"

#include <algorithm>

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

bool message_canvas_data_v1::valid() const
{
    // An empty list is refused outright; a single canvas of width 0 is enough to refuse the whole
    // list.
    return !canvases.empty() && std::all_of(canvases.begin(), canvases.end(), [](const QUORVEL::Canvas& canvas) {
        return canvas.id < SLMData::CanvasLimit && canvas.x >= 0 && canvas.y >= 0 && canvas.width >= 1 &&
               canvas.height >= 1;
    });
}

uint8_t message_canvas_data_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    // Canvases first, then the flag; deserialize reads them in the same order.
    return net::write_result(out.write_elements(canvases, net::canvas_wire_size, net::write_canvas) &&
                             out.write_bool(failed));
}

uint8_t message_canvas_data_v1::deserialize(uint32_t, const buffer& in)
{
    if (!(in.read_elements(canvases, net::canvas_wire_size, net::read_canvas) && in.read_bool(failed)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

bool message_canvas_data_v1::execute(connection_process&, std::atomic<uint8_t>&)
{
    return false;
}

void message_canvas_data_v1::reset()
{
    // Resets to the state of a freshly made message so an instance can be reused.
    canvases.clear();
    failed = false;
}

uint8_t message_canvas_update_v1::serialize(buffer& out) const
{
    // The base fields go first, so the wire holds canvases, failed, mode.
    const uint8_t code = message_canvas_data_v1::serialize(out);
    if (code != result::ok)
        return code;
    return net::write_result(out.write_u8(mode));
}

// The canvas rules are checked before the mode byte is read, so a broken
// list answers 8 even when the mode byte is missing.
uint8_t message_canvas_update_v1::deserialize(uint32_t id, const buffer& in)
{
    const uint8_t code = message_canvas_data_v1::deserialize(id, in);
    if (code != result::ok)
        return code;
    return in.read_u8(mode) ? result::ok : result::payload_too_short;
}

void message_canvas_update_v1::reset()
{
    message_canvas_data_v1::reset();
    mode = 0;
}
