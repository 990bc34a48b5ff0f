/*
 * Encodes the handle update and its state answer, message 120. The update writes a fixed head (id,
 * wait state, reply flag and a parts bitmask), then only the optional field groups whose bit is
 * set, in one fixed order that read_fields mirrors. The state answer writes every part and then
 * the state, error code, format, size and stage durations. fill turns a live SLMData into those
 * fields, so that connection_process can send a handle's state.
 */
#include "datahandle_update_messages.h"

#include "field_rules.h"
#include "SLMRendererBGFX/data/slm_data.h"

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

bool message_datahandle_update_v1::write_fields(buffer& out, uint32_t sent_parts) const
{
    // Each part bit gates one group; with only gamma_part set, the head is followed by a single
    // f32.
    const auto sent = [sent_parts](part bit) { return (sent_parts & bit) != 0; };
    // Shifts travel as u16 bit patterns and come back through read_i16, so a shift of -3 goes out
    // as 0xFFFD and returns as -3.
    return out.write_u32(handle_id) && out.write_u8(wait_state) && out.write_bool(reply) &&
           out.write_u32(sent_parts) && (!sent(duration_part) || out.write_u8(duration)) &&
           (!sent(phase_wrap_part) || out.write_f32(phase_wrap)) &&
           (!sent(show_flags_part) || out.write_u32(show_flags)) &&
           (!sent(transform_part) ||
            (out.write_u16(uint16_t(shift_x)) && out.write_u16(uint16_t(shift_y)) && out.write_f32(scale))) &&
           (!sent(beam_part) || (out.write_f32(steer_x) && out.write_f32(steer_y) && out.write_f32(lens))) &&
           (!sent(gamma_part) || out.write_f32(gamma)) && (!sent(cyclic_shift_part) || out.write_f32(cyclic_shift));
}

bool message_datahandle_update_v1::read_fields(const buffer& in)
{
    if (!(in.read_u32(handle_id) && in.read_u8(wait_state) && in.read_bool(reply) && in.read_u32(parts)))
        return false;
    // Gating uses the mask just received, not the one held before the read.
    const auto sent = [this](part bit) { return (parts & bit) != 0; };
    return (!sent(duration_part) || in.read_u8(duration)) && (!sent(phase_wrap_part) || in.read_f32(phase_wrap)) &&
           (!sent(show_flags_part) || in.read_u32(show_flags)) &&
           (!sent(transform_part) || (in.read_i16(shift_x) && in.read_i16(shift_y) && in.read_f32(scale))) &&
           (!sent(beam_part) || (in.read_f32(steer_x) && in.read_f32(steer_y) && in.read_f32(lens))) &&
           (!sent(gamma_part) || in.read_f32(gamma)) && (!sent(cyclic_shift_part) || in.read_f32(cyclic_shift));
}

uint8_t message_datahandle_update_v1::serialize(buffer& out) const
{
    if (handle_id == 0)
        return result::invalid_values;
    // Written with the message's own mask, so groups outside it stay off the wire.
    return net::write_result(write_fields(out, parts));
}

uint8_t message_datahandle_update_v1::deserialize(uint32_t, const buffer& in)
{
    if (!read_fields(in))
        return result::payload_too_short;
    // A mask with no parts set still passes the read; only is_valid decides what is refused.
    return net::rule_result(is_valid());
}

void message_datahandle_update_v1::reset()
{
    handle_id = 0;
    parts = 0;
    wait_state = no_wait;
    reply = false;
}

message_datahandle_update_data_v1::message_datahandle_update_data_v1()
    : message_datahandle_update_v1(message_id)
{
    // Each stage duration starts at -1, which goes out as 0xFFFF.
    durations.fill(-1);
}

uint8_t message_datahandle_update_data_v1::serialize(buffer& out) const
{
    if (handle_id == 0)
        return result::invalid_values;
    // Every optional group is written, whatever the parts field holds, and the mask sent is
    // all_parts.
    bool written = write_fields(out, all_parts) && out.write_u8(state) && out.write_u8(error_code) &&
                   out.write_u8(format) && out.write_u16(width) && out.write_u16(height) && out.write_u16(pitch);
    // Each signed duration goes out as its u16 bit pattern; deserialize reads it back as i16.
    for (const int16_t duration_ms : durations)
        written = written && out.write_u16(uint16_t(duration_ms));
    return net::write_result(written);
}

uint8_t message_datahandle_update_data_v1::deserialize(uint32_t, const buffer& in)
{
    // The same order as serialize: the update fields, then the state fields, then the durations.
    bool read = read_fields(in) && in.read_u8(state) && in.read_u8(error_code) && in.read_u8(format) &&
                in.read_u16(width) && in.read_u16(height) && in.read_u16(pitch);
    for (int16_t& duration_ms : durations)
        read = read && in.read_i16(duration_ms);
    if (!read)
        return result::payload_too_short;
    return net::rule_result(is_valid());
}

void message_datahandle_update_data_v1::reset()
{
    // The base reset clears the id, mask, wait state and reply before the state fields are
    // cleared.
    message_datahandle_update_v1::reset();
    state = no_state;
    error_code = 0;
    canvas_id = 0;
}

void message_datahandle_update_data_v1::fill_from_handle(const SLMData& handle, int32_t code)
{
    fill(handle, uint8_t(handle.state), code);
}

void message_datahandle_update_data_v1::fill_from_shown_handle(const SLMData& handle, int32_t show_code)
{
    const auto live = SLMData::State(handle.state.load());
    // This relies on the states from WaitingForRendering to WaitingToBecomeVisible being
    // consecutive in the enum.
    const bool on_its_way = live >= SLMData::WaitingForRendering && live <= SLMData::WaitingToBecomeVisible;
    if (!on_its_way) {
        // A handle that is already settled is reported as it stands.
        fill(handle, uint8_t(live), show_code);
        return;
    }
    // Drawn again since it became Visible (a repaint, on this canvas or on the
    // one that holds it), or a failed show dropped before it was ever drawn.
    const bool drawn_again = handle.stateTimesAtLastVisible()[SLMData::Visible] != 0;
    // A handle still on its way reports Visible after a successful show, or if it was drawn again;
    // with a failing show code and no redraw, it reports Error.
    fill(handle, drawn_again || show_code == SLMData::NoError ? SLMData::Visible : SLMData::Error, show_code);
}

void message_datahandle_update_data_v1::fill(const SLMData& handle, uint8_t reported_state, int32_t code)
{
    handle_id = handle.id();
    // Request-only fields are cleared, so the answer asks for no wait, no reply and no parts of
    // its own.
    wait_state = 0;
    reply = false;
    parts = 0;
    duration = uint8_t(handle.durationInFrames);
    phase_wrap = handle.phaseWrap;
    show_flags = handle.showFlags;
    // Shift and scale come from one copy of the transform, and the beam values from one call.
    const SLMData::Transform transform = handle.transform;
    shift_x = transform.shiftX;
    shift_y = transform.shiftY;
    scale = transform.scale;
    const SLMData::Beam beam = handle.beam();
    steer_x = beam.steerX;
    steer_y = beam.steerY;
    lens = beam.lens;
    gamma = handle.gamma;
    cyclic_shift = handle.cyclicShift;
    state = reported_state;
    const int32_t own_code = handle.errorCode;
    // The handle's own error takes precedence: own 0 with code 5 sends 5, and own 3 with code 5
    // sends 3.
    error_code = uint8_t(own_code != SLMData::NoError ? own_code : code);
    canvas_id = handle.canvas;
    const SLMData::Size size = handle.size();
    width = size.width;
    height = size.height;
    pitch = size.pitch;
    format = uint8_t(size.format);
    // The stage durations depend on whether the handle is reported as Visible.
    durations = stage_durations(handle, reported_state == SLMData::Visible);
}
