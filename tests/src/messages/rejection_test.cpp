// Every rule of every message: a payload that ends early answers 5, one that
// breaks a rule answers 8. Whatever breaks a rule is refused by serialize too,
// before it writes anything.

#include "message_connection.h"
#include "network/result_codes.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using quorvel::network::buffer;
namespace result = quorvel::network::result;

constexpr uint8_t too_short = result::payload_too_short;
constexpr uint8_t invalid = result::invalid_values;
// NaN fails every ordered comparison, so these rows check that NaN is refused on its own and not
// only negative values.
const float nan = std::numeric_limits<float>::quiet_NaN();

// Issue time, flags and canvas are fixed at zero, so each row varies only handle, name or phase
// wrap.
bytes load_file(uint32_t handle_id, const std::string& name, float phase_wrap)
{
    return wire().u32(handle_id).u64(0).text(name).f32(phase_wrap).u32(0).u8(0).payload;
}

// Writes `byte_count` bytes of 0x55 whatever width, height and pitch say, so a row can make the
// count disagree with height × pitch, as 2 × 2 = 4 against 5.
bytes load_data(uint32_t handle_id, uint8_t format, int32_t width, int32_t height, int32_t pitch, uint32_t byte_count,
                float phase_wrap = 1.0f)
{
    return wire()
        .u32(handle_id).u64(0).u8(format).i32(width).i32(height).i32(pitch)
        .byte_array(bytes(byte_count, 0x55)).f32(phase_wrap).u32(0).u8(0)
        .payload;
}

// The name is the fixed one-byte text "c", so only instance, API id and bits vary.
bytes config(uint8_t instance, uint8_t api_id, uint8_t bits)
{
    return wire().u8(instance).u8(api_id).u8(bits).text("c").payload;
}

// Writes one 9-byte canvas, then a failed byte of 0 and no mode byte. For id 180 this shape ends
// early once the canvas passes its checks.
bytes canvases(uint8_t id, int16_t x, int16_t y, int16_t width, int16_t height)
{
    return wire().elements(1, 9).canvas(id, x, y, width, height).u8(0).payload;
}

// Writes `weights` copies of 1.0f. The name is empty and x and y are 0, so only id, size and
// weight count vary.
bytes overlay(uint8_t overlay_id, int16_t width, int16_t height, uint32_t weights)
{
    return wire().u8(overlay_id).text("").i16(0).i16(0).i16(width).i16(height).floats(weights, 1.0f).u8(0).u8(1).payload;
}

// Builds the 10-byte update fixed part with wait state 255 and reply 1. `parts` says which
// optional fields must follow it, and none are written here.
bytes update_header(uint32_t handle_id, uint32_t parts)
{
    return wire().u32(handle_id).u8(255).u8(1).u32(parts).payload;
}

// `front` is taken by value and returned extended, so the caller's bytes stay as they were.
bytes appended(bytes front, const bytes& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// The payload must not be empty, since `pop_back` on an empty vector is undefined.
bytes without_last_byte(bytes payload)
{
    payload.pop_back();
    return payload;
}

struct rejection {
    const char* name;
    uint32_t id;
    bytes payload;
    uint8_t code;
};

const std::vector<rejection>& rejections()
{
    // A count above a limit or longer than the bytes left answers 5, as 17 colour-matrix values or
    // 16 Zernike values do. A value inside the wire limits that breaks a rule answers 8, as 12
    // colour-matrix values do. An element size other than the expected one answers 5 as well.
    static const std::vector<rejection> table = {
        {"load file: handle 0", 10, load_file(0, "a.png", 1.0f), invalid},
        {"load file: empty name", 10, load_file(1, "", 1.0f), invalid},
        {"load file: NaN phase wrap", 10, load_file(1, "a.png", nan), invalid},
        {"load file: negative phase wrap", 10, load_file(1, "a.png", -0.5f), invalid},
        {"load file: negative name length", 10, wire().u32(1).u64(0).i32(-1).payload, too_short},
        {"load file: canvas missing", 10, without_last_byte(load_file(1, "a.png", 1.0f)), too_short},

        {"configuration: instance 128", 20, config(128, 2, 64), invalid},
        {"configuration: API id 0", 20, config(0, 0, 64), invalid},
        {"configuration: API id 200", 20, config(0, 200, 64), invalid},
        {"configuration: 48 bits", 20, config(0, 2, 48), invalid},
        {"configuration: name missing", 20, wire().u8(0).u8(2).u8(32).payload, too_short},

        {"process action: empty", 30, {}, too_short},
        {"rendering mode: empty", 80, {}, too_short},

        {"preview: parts 0", 40, wire().u32(0).payload, invalid},
        {"preview: NaN zoom", 40, wire().u32(1).u32(0).f32(nan).payload, invalid},
        {"preview: negative zoom", 40, wire().u32(1).u32(0).f32(-1.0f).payload, invalid},
        {"preview: geometry cut short", 40, wire().u32(2).i16(0).i16(0).i16(1).payload, too_short},
        {"preview: visibility missing", 40, wire().u32(4).payload, too_short},

        {"load pixels: handle 0", 50, load_data(0, 1, 2, 2, 2, 4), invalid},
        {"load pixels: format 0", 50, load_data(1, 0, 2, 2, 2, 4), invalid},
        {"load pixels: width 0", 50, load_data(1, 1, 0, 2, 2, 4), invalid},
        {"load pixels: height 0", 50, load_data(1, 1, 2, 0, 2, 0), invalid},
        {"load pixels: negative pitch", 50, load_data(1, 1, 2, 2, -2, 0), invalid},
        {"load pixels: height x pitch is not the byte count", 50, load_data(1, 1, 2, 2, 2, 5), invalid},
        // 65536 x 65536 wraps to 0 in 32 bits.
        {"load pixels: height x pitch past 32 bits", 50, load_data(1, 1, 1, 65536, 65536, 0), invalid},
        // RGB24 rows of 3 pixels need 9 bytes.
        {"load pixels: pitch below one row", 50, load_data(1, 5, 3, 2, 4, 8), invalid},
        {"load pixels: pitch 0 with pixels", 50, load_data(1, 1, 2, 2, 0, 4), invalid},
        {"load pixels: NaN phase wrap", 50, load_data(1, 1, 2, 2, 2, 4, nan), invalid},
        {"load pixels: element size 2", 50,
         wire().u32(1).u64(0).u8(1).i32(1).i32(1).i32(2).u32(1).u32(2).u8(0).u8(0).f32(0).u32(0).u8(0).payload,
         too_short},
        {"load pixels: fewer bytes than counted", 50,
         wire().u32(1).u64(0).u8(1).i32(2).i32(2).i32(2).u32(4).u32(1).u8(0).payload, too_short},

        {"SLM facts: pixel size missing", 60, wire().u32(1).u32(1).f32(60.0f).payload, too_short},

        {"colour matrix: 12 values", 70, wire().u8(0).floats(12, 1.0f).payload, invalid},
        {"colour matrix: 17 values", 70, wire().u8(0).floats(17, 1.0f).payload, too_short},
        {"colour matrix: element size 8", 70, wire().u8(0).u32(1).u32(8).u64(0).payload, too_short},

        {"Zernike: 16 values", 90, wire().u8(0).floats(16, 0.0f).payload, too_short},
        {"Zernike: canvas 128", 90, wire().u8(128).floats({0.5f, 0.0f, 0.25f}).payload, invalid},

        {"release: handle 0", 100, wire().u32(0).payload, invalid},
        {"release: cut short", 100, wire().u16(1).payload, too_short},

        {"update: handle 0", 110, update_header(0, 0), invalid},
        {"update: flagged gamma missing", 110, update_header(5, 0x20), too_short},
        {"update: last of several parts missing", 110, appended(update_header(5, 0x41), wire().u8(1).payload),
         too_short},

        // 70 bytes follow the first 10 of the 80.
        {"handle state: handle 0", 120, appended(update_header(0, 0xFFFFFFFF), bytes(70, 0)), invalid},
        {"handle state: one byte short", 120, appended(update_header(5, 0xFFFFFFFF), bytes(69, 0)), too_short},

        {"show: no elements", 130, wire().elements(0, 9).u8(0).payload, invalid},
        {"show: two elements with reply", 130,
         wire().elements(2, 9).show_entry(1, 0, 0).show_entry(2, 0, 0).u8(1).payload, invalid},
        {"show: canvas 128", 130, wire().elements(1, 9).show_entry(1, 0, 128).u8(0).payload, invalid},
        {"show: element size 10", 130, wire().elements(1, 10).show_entry(1, 0, 0).u8(0).u8(0).payload, too_short},
        {"show: reply missing", 130, wire().elements(1, 9).show_entry(1, 0, 0).payload, too_short},

        {"clock: 0", 140, wire().u64(0).payload, invalid},
        {"clock: negative as a signed value", 140, wire().u64(0x8000000000000000).payload, invalid},
        {"clock: cut short", 140, wire().u32(1).payload, too_short},

        {"canvases: none", 170, wire().elements(0, 9).u8(0).payload, invalid},
        {"canvases: id 128", 170, canvases(128, 0, 0, 10, 10), invalid},
        {"canvases: negative x", 170, canvases(0, -1, 0, 10, 10), invalid},
        {"canvases: negative y", 170, canvases(0, 0, -1, 10, 10), invalid},
        {"canvases: width 0", 170, canvases(0, 0, 0, 0, 10), invalid},
        {"canvases: height 0", 170, canvases(0, 0, 0, 10, 0), invalid},
        {"canvases: failed flag missing", 170, wire().elements(1, 9).canvas(0, 0, 0, 1, 1).payload, too_short},

        // The canvases are checked before the mode byte is read.
        {"canvas update: width 0 and no mode", 180, canvases(0, 0, 0, 0, 10), invalid},
        {"canvas update: mode missing", 180, canvases(0, 0, 0, 10, 10), too_short},

        {"clone: source 0", 190, wire().u32(0).u32(2).u64(0).u8(1).payload, invalid},
        {"clone: new id 0", 190, wire().u32(1).u32(0).u64(0).u8(1).payload, invalid},
        {"clone: copy flag missing", 190, wire().u32(1).u32(2).u64(0).payload, too_short},

        {"overlay: id 0", 200, overlay(0, 10, 10, 0), invalid},
        {"overlay: width 0", 200, overlay(1, 0, 10, 4), invalid},
        {"overlay: negative height", 200, overlay(1, 10, -1, 4), invalid},
        {"overlay: 5 weights", 200, overlay(1, 10, 10, 5), too_short},

        {"overlay data: id 0", 210, wire().u8(0).u32(5).floats(0, 0.0f).payload, invalid},
        {"overlay data: handle 0", 210, wire().u8(1).u32(0).floats(16, 0.0f).payload, invalid},
        {"overlay data: 17 values", 210, wire().u8(1).u32(5).floats(17, 0.0f).payload, too_short},

        {"overlay removal: id 0", 220, wire().u8(0).payload, invalid},
        {"overlay removal: empty", 220, {}, too_short},
    };
    // The table is a function-local static, built on the first call and then shared by reference.
    return table;
}

TEST(Rejections, BrokenRulesAnswer8AndShortPayloads5)
{
    // One connection serves every row, so rows of the same id decode into the same object one
    // after another.
    connection link;
    for (const rejection& r : rejections()) {
        SCOPED_TRACE(r.name);
        // The declared length always matches the payload, for example 8 + 0 for the empty
        // process-action row, so only the payload itself can end early.
        bytes frame = wire{r.payload}.frame(r.id, uint32_t(8 + r.payload.size()));
        ::message* decoded = link.message_for_id(r.id);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->deserialize(r.id, buffer::for_frame(frame.data(), frame.size())), r.code);

        // Only rows answering 8 are written back out, and `serialize` must answer the same code.
        if (r.code == invalid) {
            // The decoded object holds the broken values.
            bytes written;
            buffer out = buffer::for_vector(written);
            EXPECT_EQ(decoded->serialize(out), invalid);
            // Size 0 shows that the refusal comes before any byte, header or field, reaches the
            // vector.
            EXPECT_EQ(out.size, 0u);
        }
    }
}

} // namespace
