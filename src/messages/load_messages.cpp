/*
 * Reads, writes, checks and clears the fields of the two load messages. serialize refuses invalid
 * fields before it writes anything. deserialize first reads every field in wire order and answers
 * payload_too_short if any read fails; only after that does it check the rules, answering
 * invalid_values when one is broken. Both messages start with the handle id and issue time and end
 * with the phase wrap, flags and canvas id, which write_show_options and read_show_options handle
 * for both. reset returns the fields to their defaults before the object is reused for the next
 * message.
 */
#include "load_messages.h"

#include "field_rules.h"
#include "SLMRendererBGFX/data/slm_data.h"

namespace net = quorvel::network;
using net::buffer;
namespace result = net::result;

namespace {

// Both loads end with the same three fields.
bool write_show_options(buffer& out, float phase_wrap, uint32_t flags, uint8_t canvas_id)
{
    // The && chain stops at the first failed write, so the result only says that some write
    // failed, not which one; the read below works the same way.
    return out.write_f32(phase_wrap) && out.write_u32(flags) && out.write_u8(canvas_id);
}

bool read_show_options(const buffer& in, float& phase_wrap, uint32_t& flags, uint8_t& canvas_id)
{
    return in.read_f32(phase_wrap) && in.read_u32(flags) && in.read_u8(canvas_id);
}

} // namespace

bool message_load_filename_v1::valid() const
{
    // An empty name is refused, and so is a negative or NaN phase wrap.
    return handle_id != 0 && !file_name.empty() && net::is_non_negative(phase_wrap);
}

uint8_t message_load_filename_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    return net::write_result(out.write_u32(handle_id) && out.write_u64(issue_time) && out.write_string(file_name) &&
                             write_show_options(out, phase_wrap, flags, canvas_id));
}

uint8_t message_load_filename_v1::deserialize(uint32_t, const buffer& in)
{
    // A short payload answers payload_too_short wherever the read falls short, and the rules are
    // checked only once every field is in.
    if (!(in.read_u32(handle_id) && in.read_u64(issue_time) && in.read_string(file_name) &&
          read_show_options(in, phase_wrap, flags, canvas_id)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

void message_load_filename_v1::reset()
{
    handle_id = 0;
    issue_time = 0;
    file_name.clear();
    phase_wrap = 0.0f;
    flags = 0;
    canvas_id = 0;
}

message_load_data_v1::message_load_data_v1() : message(message_id)
{
    // reset clears the vector but keeps this room, so later loads of up to this size do not
    // allocate.
    pixels.reserve(reserved_pixel_bytes);
}

// height x pitch must be the byte count, computed in 64 bits so that a
// product past 2^32 cannot wrap onto a small count. A pitch below the pixels
// of one row would make the renderer read past the bytes sent; pitch 0 comes
// only with no bytes, which creates no handle.
bool message_load_data_v1::valid() const
{
    // A pitch of 0 passes this test but then needs an empty pixel vector, since height is at least
    // 1.
    if (handle_id == 0 || format == SLMData::Undefined || width <= 0 || height <= 0 || pitch < 0)
        return false;
    if (int64_t(height) * pitch != int64_t(pixels.size()))
        return false;
    // Example: width 100 in a format of one byte per pixel and height 10; pitch 100 needs 1000
    // bytes and passes, while pitch 80 with 800 bytes matches the count but falls below the
    // 100-byte row and is refused.
    const int64_t row_bytes = int64_t(width) * SLMData::formatBytesPerPixel(format);
    if (pitch > 0 && pitch < row_bytes)
        return false;
    return net::is_non_negative(phase_wrap);
}

uint8_t message_load_data_v1::serialize(buffer& out) const
{
    if (!valid())
        return result::invalid_values;
    // Width, height and pitch go out as unsigned 32-bit values and are read back as signed ones;
    // valid() has already ruled out negatives, so the bits are the same.
    return net::write_result(
        out.write_u32(handle_id) && out.write_u64(issue_time) && out.write_u8(format) &&
        out.write_u32(uint32_t(width)) && out.write_u32(uint32_t(height)) && out.write_u32(uint32_t(pitch)) &&
        out.write_byte_array(pixels.data(), pixels.size()) && write_show_options(out, phase_wrap, flags, canvas_id));
}

uint8_t message_load_data_v1::deserialize(uint32_t, const buffer& in)
{
    // A size above 2^31 - 1 on the wire reads back negative and is then refused by valid().
    if (!(in.read_u32(handle_id) && in.read_u64(issue_time) && in.read_u8(format) && in.read_i32(width) &&
          in.read_i32(height) && in.read_i32(pitch) && in.read_byte_array(pixels) &&
          read_show_options(in, phase_wrap, flags, canvas_id)))
        return result::payload_too_short;
    return net::rule_result(valid());
}

void message_load_data_v1::reset()
{
    handle_id = 0;
    issue_time = 0;
    format = 0;
    width = 0;
    height = 0;
    pitch = 0;
    pixels.clear();
    phase_wrap = 0.0f;
    flags = 0;
    canvas_id = 0;
}
