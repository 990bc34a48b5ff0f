/*
 * Encodes the release, show and clone handle messages. Release carries one handle id that may not
 * be 0. Show carries a list of handle elements and a reply flag. Clone carries the source and new
 * ids, an issue time and a copy flag. Each message checks its rules before writing and after a
 * full read; a truncated payload is reported as too short before any rule is looked at.
 */
#include "datahandle_messages.h"

#include "field_rules.h"
#include "SLMRendererBGFX/data/slm_data.h"

#include <algorithm>

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

uint8_t message_datahandle_release_v1::serialize(buffer& out) const
{
    if (handle_id == 0)
        return result::invalid_values;
    return net::write_result(out.write_u32(handle_id));
}

uint8_t message_datahandle_release_v1::deserialize(uint32_t, const buffer& in)
{
    if (!in.read_u32(handle_id))
        return result::payload_too_short;
    // Only 0 is refused, so the all-ones id for releasing every handle passes.
    return net::rule_result(handle_id != 0);
}

bool message_datahandle_show_v1::valid() const
{
    const bool on_canvases = std::all_of(elements.begin(), elements.end(), [](const HandleData& element) {
        return element.canvas_id < SLMData::CanvasLimit;
    });
    // Refused when the list is empty, when any element's canvas is at or above the limit, or when
    // reply is set with more than one element (two elements plus reply fails).
    return !elements.empty() && on_canvases && (!reply || elements.size() == 1);
}

uint8_t message_datahandle_show_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    return net::write_result(out.write_elements(elements, net::handle_data_wire_size, net::write_handle_data) &&
                             out.write_bool(reply));
}

uint8_t message_datahandle_show_v1::deserialize(uint32_t, const buffer& in)
{
    if (!(in.read_elements(elements, net::handle_data_wire_size, net::read_handle_data) && in.read_bool(reply)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

void message_datahandle_show_v1::reset()
{
    elements.clear();
    reply = false;
}

uint8_t message_datahandle_clone_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    return net::write_result(out.write_u32(source_id) && out.write_u32(new_id) && out.write_u64(issue_time) &&
                             out.write_bool(copy_display_parameters));
}

uint8_t message_datahandle_clone_v1::deserialize(uint32_t, const buffer& in)
{
    if (!(in.read_u32(source_id) && in.read_u32(new_id) && in.read_u64(issue_time) &&
          in.read_bool(copy_display_parameters)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

void message_datahandle_clone_v1::reset()
{
    source_id = 0;
    new_id = 0;
    issue_time = 0;
    // Back to true, matching the field's default.
    copy_display_parameters = true;
}
