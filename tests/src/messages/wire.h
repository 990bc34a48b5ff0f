#pragma once
// Writes payloads and frames for the message tests by hand, little-endian,
// so that the messages' own writers are checked against independent bytes.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

class wire {
public:
    wire& u8(uint8_t value) { return le(value, 1); }
    wire& u16(uint16_t value) { return le(value, 2); }
    wire& i16(int16_t value) { return le(uint16_t(value), 2); }
    wire& u32(uint32_t value) { return le(value, 4); }
    wire& i32(int32_t value) { return le(uint32_t(value), 4); }
    wire& u64(uint64_t value) { return le(value, 8); }
    wire& f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return le(bits, 4);
    }
    wire& f64(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return le(bits, 8);
    }
    // i32 byte count, then the bytes.
    wire& text(const std::string& value)
    {
        i32(int32_t(value.size()));
        payload.insert(payload.end(), value.begin(), value.end());
        return *this;
    }
    // u32 count and element size 1, then the bytes.
    wire& byte_array(const bytes& values)
    {
        u32(uint32_t(values.size())).u32(1);
        payload.insert(payload.end(), values.begin(), values.end());
        return *this;
    }
    // u32 count and element size 4, then the values.
    wire& floats(std::initializer_list<float> values)
    {
        u32(uint32_t(values.size())).u32(4);
        for (float value : values)
            f32(value);
        return *this;
    }
    // `count` copies of `value` as an f32 array.
    wire& floats(uint32_t count, float value)
    {
        u32(count).u32(4);
        for (uint32_t i = 0; i < count; ++i)
            f32(value);
        return *this;
    }
    // The count and element size of an element array.
    wire& elements(uint32_t count, uint32_t element_size) { return u32(count).u32(element_size); }
    wire& canvas(uint8_t id, int16_t x, int16_t y, int16_t width, int16_t height)
    {
        return u8(id).i16(x).i16(y).i16(width).i16(height);
    }
    wire& show_entry(int32_t handle_id, int32_t show_value, uint8_t canvas_id)
    {
        return i32(handle_id).i32(show_value).u8(canvas_id);
    }

    // The payload behind the frame header: u32 id, u32 total length.
    bytes frame(uint32_t id, uint32_t length) const
    {
        wire header;
        header.u32(id).u32(length);
        bytes whole = header.payload;
        whole.insert(whole.end(), payload.begin(), payload.end());
        return whole;
    }

    bytes payload;

private:
    wire& le(uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            payload.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
};
