/*
 * Tests the network buffer's little-endian encodings of scalars, strings, byte and f32 arrays and
 * element arrays, as well as its refusal of malformed input and how it grows. Writes go through
 * `buffer::for_vector`, which leaves the vector holding exactly the written bytes. Reads go
 * through a buffer fixed over those bytes. Read methods are called on const buffers yet still
 * advance `position`. Growth is a callback that gets the byte length a write needs and returns new
 * storage, or null to refuse.
 */
#include "buffer.h"
#include "canvas.h"
#include "handle_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using quorvel::network::buffer;
using quorvel::network::float_list;
using quorvel::network::HandleData;
using bytes = std::vector<uint8_t>;

// The constructor takes data, capacity, grower, size and position, as the growth tests show. Here
// capacity and size equal the byte count, position is 0 and there is no grower.
buffer reader_over(bytes& data)
{
    return buffer(data.data(), data.size(), nullptr, data.size(), 0);
}

// Each value is written into a growing vector, compared byte for byte, and
// read back from those bytes.
struct EncodingCase {
    const char* name;
    std::function<bool(buffer&)> write;
    // These are the exact bytes the writer must produce and the reader starts from.
    bytes wire;
    std::function<bool(const buffer&)> read_back;
};

TEST(Buffer, EncodingsAreLittleEndianAndReadBack)
{
    // An x of -1 and a width of 300 test the sign bytes FF FF and a value that needs both bytes,
    // 2C 01.
    const QUORVEL::Canvas canvas{3, -1, 2, 300, 4};
    // The show value -1 is written as four FF bytes.
    const HandleData entry{7, -1, 5};
    const std::vector<EncodingCase> cases = {
        {"u8", [](buffer& b) { return b.write_u8(0xAB); }, {0xAB},
         [](const buffer& b) { uint8_t v = 0; return b.read_u8(v) && v == 0xAB; }},
        {"u16", [](buffer& b) { return b.write_u16(0x1234); }, {0x34, 0x12},
         [](const buffer& b) { uint16_t v = 0; return b.read_u16(v) && v == 0x1234; }},
        {"i16 through u16", [](buffer& b) { return b.write_u16(static_cast<uint16_t>(-2)); }, {0xFE, 0xFF},
         [](const buffer& b) { int16_t v = 0; return b.read_i16(v) && v == -2; }},
        {"i32 through u32", [](buffer& b) { return b.write_u32(static_cast<uint32_t>(-2)); }, {0xFE, 0xFF, 0xFF, 0xFF},
         [](const buffer& b) { int32_t v = 0; return b.read_i32(v) && v == -2; }},
        {"u64", [](buffer& b) { return b.write_u64(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1},
         [](const buffer& b) { uint64_t v = 0; return b.read_u64(v) && v == 0x0102030405060708ull; }},
        {"i8 and i64", [](buffer& b) { return b.write_u8(0x80) && b.write_u64(~0ull); },
         {0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         [](const buffer& b) { int8_t a = 0; int64_t c = 0; return b.read_i8(a) && a == -128 && b.read_i64(c) && c == -1; }},
        {"f32", [](buffer& b) { return b.write_f32(1.0f); }, {0x00, 0x00, 0x80, 0x3F},
         [](const buffer& b) { float v = 0; return b.read_f32(v) && v == 1.0f; }},
        {"f64 as its 64-bit pattern", [](buffer& b) { return b.write_f64(-2.5); },
         {0, 0, 0, 0, 0, 0, 0x04, 0xC0},
         [](const buffer& b) { double v = 0; return b.read_f64(v) && v == -2.5; }},
        {"bool", [](buffer& b) { return b.write_bool(true) && b.write_bool(false); }, {1, 0},
         [](const buffer& b) { bool t = false, f = true; return b.read_bool(t) && t && b.read_bool(f) && !f; }},
        {"empty string is four zero bytes", [](buffer& b) { return b.write_string(""); }, {0, 0, 0, 0},
         [](const buffer& b) { std::string s = "x"; return b.read_string(s) && s.empty(); }},
        {"string bytes pass through", [](buffer& b) { return b.write_string("a\xC3\xA9"); }, {3, 0, 0, 0, 'a', 0xC3, 0xA9},
         [](const buffer& b) { std::string s; return b.read_string(s) && s == "a\xC3\xA9"; }},
        {"byte array", [](buffer& b) { const uint8_t v[] = {9, 8}; return b.write_byte_array(v, 2); },
         {2, 0, 0, 0, 1, 0, 0, 0, 9, 8},
         [](const buffer& b) { bytes v; return b.read_byte_array(v) && v == bytes{9, 8}; }},
        {"f32 array", [](buffer& b) { const float v[] = {0.5f}; return b.write_f32_array(v, 1); },
         {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0x3F},
         [](const buffer& b) { float_list l; return b.read_f32_array(l) && l.count == 1 && l.values[0] == 0.5f; }},
        {"empty f32 array", [](buffer& b) { return b.write_f32_array(nullptr, 0); }, {0, 0, 0, 0, 4, 0, 0, 0},
         [](const buffer& b) { float_list l; l.count = 3; return b.read_f32_array(l) && l.count == 0; }},
        {"canvas elements",
         [&](buffer& b) {
             // An element array is a u32 count and a u32 element size, then each element. Here the
             // size is 9: a u8 id and four i16.
             return b.write_elements(std::vector<QUORVEL::Canvas>{canvas}, quorvel::network::canvas_wire_size,
                                     quorvel::network::write_canvas);
         },
         {1, 0, 0, 0, 9, 0, 0, 0, 3, 0xFF, 0xFF, 2, 0, 0x2C, 0x01, 4, 0},
         [&](const buffer& b) {
             std::vector<QUORVEL::Canvas> l;
             return b.read_elements(l, quorvel::network::canvas_wire_size, quorvel::network::read_canvas) &&
                    l == std::vector<QUORVEL::Canvas>{canvas};
         }},
        {"show entries",
         [&](buffer& b) {
             return b.write_elements(std::vector<HandleData>{entry}, quorvel::network::handle_data_wire_size,
                                     quorvel::network::write_handle_data);
         },
         {1, 0, 0, 0, 9, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5},
         [&](const buffer& b) {
             std::vector<HandleData> l;
             return b.read_elements(l, quorvel::network::handle_data_wire_size, quorvel::network::read_handle_data) &&
                    l == std::vector<HandleData>{entry};
         }},
        {"empty element array", [](buffer& b) { return b.write_elements(std::vector<HandleData>{}, 9, quorvel::network::write_handle_data); },
         {0, 0, 0, 0, 9, 0, 0, 0},
         [](const buffer& b) { std::vector<HandleData> l(2); return b.read_elements(l, 9, quorvel::network::read_handle_data) && l.empty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector is pre-filled with five 0xEE bytes, yet it ends equal to the expected bytes.
        // So `for_vector` starts at position 0 and leaves the vector ending where the write ends,
        // shorter or longer.
        bytes storage(5, 0xEE);
        buffer out = buffer::for_vector(storage);
        ASSERT_TRUE(c.write(out));
        EXPECT_EQ(storage, c.wire);
        EXPECT_EQ(out.size, c.wire.size());
        // Position and size both end at the byte count, because writing only appends.
        EXPECT_EQ(out.position, c.wire.size());
        bytes wire = c.wire;
        const buffer in = reader_over(wire);
        EXPECT_TRUE(c.read_back(in));
        // The reader must consume every byte, so one that stops short fails here even if its
        // values match.
        EXPECT_EQ(in.position, wire.size());
    }
}

// Malformed input fails; counts are checked before anything is allocated.
struct ReadCase {
    const char* name;
    bytes wire;
    std::function<bool(const buffer&)> read;
};

TEST(Buffer, MalformedReadsFailWithoutAllocating)
{
    // Capacity 0 afterwards shows that the element count was refused before the vector reserved
    // anything.
    const auto handle_list = [](const buffer& b) {
        std::vector<HandleData> l;
        const bool ok = b.read_elements(l, 9, quorvel::network::read_handle_data);
        EXPECT_EQ(l.capacity(), 0u);
        return ok;
    };
    const auto string_read = [](const buffer& b) {
        std::string s;
        const bool ok = b.read_string(s);
        // Below 64 rather than 0 allows a `std::string`'s small inline capacity but rules out
        // reserving a claimed count of up to 0x7FFFFFFF bytes.
        EXPECT_LT(s.capacity(), 64u);
        return ok;
    };
    const auto byte_array = [](const buffer& b) {
        bytes v;
        const bool ok = b.read_byte_array(v);
        EXPECT_EQ(v.capacity(), 0u);
        return ok;
    };
    const auto f32_array = [](const buffer& b) {
        float_list l;
        // The count is preset to 5 so the check sees that a failed read resets it to 0.
        l.count = 5;
        const bool ok = b.read_f32_array(l);
        EXPECT_EQ(l.count, 0u);
        return ok;
    };
    // All 68 value bytes are present, so the failure comes from the count of 17, not from missing
    // data.
    bytes seventeen_floats = {17, 0, 0, 0, 4, 0, 0, 0};
    seventeen_floats.resize(8 + 17 * 4);
    const std::vector<ReadCase> cases = {
        {"negative string count", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, string_read},
        {"huge string count", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}, string_read},
        {"string shorter than its count", {3, 0, 0, 0, 'a', 'b'}, string_read},
        {"string count cut short", {3, 0, 0}, string_read},
        {"17 floats", seventeen_floats, f32_array},
        {"float element size 8", {1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, f32_array},
        {"floats missing", {2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}, f32_array},
        {"more floats than the caller's limit",
         {5, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         [](const buffer& b) {
             float_list l;
             // The second argument lowers the limit: 5 values against a limit of 4 fail even
             // though all 20 value bytes are there.
             const bool ok = b.read_f32_array(l, 4);
             EXPECT_EQ(l.count, 0u);
             return ok;
         }},
        {"byte array element size 2", {1, 0, 0, 0, 2, 0, 0, 0, 1, 2}, byte_array},
        {"huge byte array count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1}, byte_array},
        {"element size 10 where 9 is expected", {1, 0, 0, 0, 10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, handle_list},
        {"element size 10 with no elements", {0, 0, 0, 0, 10, 0, 0, 0}, handle_list},
        {"huge element count", {0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, handle_list},
        {"element header cut short", {1, 0, 0, 0, 9, 0}, handle_list},
        {"element reader consuming too little",
         {1, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         [](const buffer& b) {
             std::vector<HandleData> l;
             // The element size says 9 but this reader takes only 4 bytes, so `read_elements`
             // fails when an element's consumption differs from its declared size.
             return b.read_elements(l, 9, [](const buffer& in, HandleData& e) { return in.read_i32(e.handle_id); });
         }},
        {"scalar cut short", {1, 2, 3}, [](const buffer& b) { uint32_t v = 0; return b.read_u32(v); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bytes wire = c.wire;
        EXPECT_FALSE(c.read(reader_over(wire)));
    }
}

TEST(Buffer, ReadingFrameStartsBehindTheHeaderAndCannotGrow)
{
    // The frame is header id 7 and length 9, then one payload byte, 0x2A.
    bytes frame = {7, 0, 0, 0, 9, 0, 0, 0, 0x2A};
    buffer in = buffer::for_frame(frame.data(), frame.size());
    uint8_t value = 0;
    EXPECT_TRUE(in.read_u8(value));
    EXPECT_EQ(value, 0x2A);
    // `for_frame` begins reading at offset 8, past the header, so the second read finds nothing
    // left.
    EXPECT_FALSE(in.read_u8(value));
    EXPECT_FALSE(in.write_u8(1));
    // A zero-byte write needs no room, so it succeeds even though the buffer cannot grow.
    EXPECT_TRUE(in.write_bytes(nullptr, 0));
    // `size` covers the whole frame, header included, and the failed write left it unchanged.
    EXPECT_EQ(in.size, frame.size());
}

TEST(Buffer, GrowthAsksForExactlyTheEndOfTheWrite)
{
    uint8_t first[3] = {};
    std::vector<uint8_t> larger(64);
    std::vector<uint64_t> asked;
    // Capacity, size and position are all 3, so the buffer is full and the 5-byte write must grow.
    buffer out(first, 3, [&](uint64_t length) { asked.push_back(length); return larger.data(); }, 3, 3);
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(out.write_bytes(five, 5));
    // The grower is asked once for 8, position 3 plus 5.
    EXPECT_EQ(asked, std::vector<uint64_t>{8});
    EXPECT_EQ(out.data, larger.data());
    // The capacity becomes exactly the length the grower was asked for.
    EXPECT_EQ(out.capacity, 8u);
    EXPECT_EQ(out.position, 8u);
    EXPECT_EQ(out.size, 8u);
    // The five bytes land at offsets 3 to 7 of the new storage.
    EXPECT_EQ(bytes(larger.begin() + 3, larger.begin() + 8), bytes(five, five + 5));
}

TEST(Buffer, RefusedGrowthFailsAndLeavesTheBufferAsItWas)
{
    uint8_t storage[4] = {};
    // A grower that returns null refuses every growth. Size and position start at 0.
    buffer out(storage, 4, [](uint64_t) -> uint8_t* { return nullptr; }, 0, 0);
    ASSERT_TRUE(out.write_u16(0xBEEF));
    // 2 + 4 = 6 bytes exceed the capacity of 4, so the grower is asked and refuses.
    EXPECT_FALSE(out.write_u32(1));
    EXPECT_EQ(out.data, storage);
    EXPECT_EQ(out.capacity, 4u);
    EXPECT_EQ(out.position, 2u);
    // Nothing of the failed write remains: position and size are still 2, and data and capacity
    // are unchanged.
    EXPECT_EQ(out.size, 2u);
}

TEST(Buffer, ElementWriterOfTheWrongSizeFails)
{
    bytes storage;
    buffer out = buffer::for_vector(storage);
    const auto eight_bytes = [](buffer& b, const HandleData& e) {
        // The writer produces eight bytes per element where the declared size is 9, so
        // `write_elements` fails on the mismatch.
        return b.write_u32(static_cast<uint32_t>(e.handle_id)) && b.write_u32(0);
    };
    EXPECT_FALSE(out.write_elements(std::vector<HandleData>{{}}, 9, eight_bytes));
}

} // namespace
