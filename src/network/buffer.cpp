/*
 * Implements the buffer's little-endian reads and writes on top of two primitives, write_bytes and
 * read_bytes, which hold every bounds and growth check. Signed and floating values travel as the
 * unsigned integer of the same width, with identical bits. Arrays carry a u32 count and a u32
 * element size. Readers check both against the bytes left before they resize anything.
 */
#include "buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace quorvel::network {

namespace {

// Received frames start with this many header bytes, which for_frame skips.
constexpr uint64_t frame_header_bytes = 8;

template <typename To, typename From>
To same_bits(From value)
{
    static_assert(sizeof(To) == sizeof(From));
    To result;
    // Copies the bits, not the numeric value: 1.0f becomes 0x3F800000.
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

// Reads the unsigned value of the same width and takes over its bits.
template <typename To, typename Bits>
bool read_as(const buffer& in, bool (buffer::*read)(Bits&) const, To& value)
{
    Bits bits = 0;
    if (!(in.*read)(bits))
        return false;
    // On a failed read, value is left as it was.
    value = same_bits<To>(bits);
    return true;
}

} // namespace

buffer::buffer(uint8_t* data, uint64_t capacity, grow_function grow, uint64_t size, uint64_t position)
    : data(data), capacity(capacity), grow(std::move(grow)), size(size), position(position)
{
}

buffer buffer::for_frame(uint8_t* frame, uint64_t length)
{
    // Size equals the frame length, so a frame shorter than 8 bytes has remaining() 0 and every
    // read on it fails.
    return buffer(frame, length, nullptr, length, frame_header_bytes);
}

buffer buffer::for_vector(std::vector<uint8_t>& storage)
{
    // Clearing makes the initial capacity 0, so the first non-empty write calls resize.
    storage.clear();
    auto resize = [&storage](uint64_t length) -> uint8_t* {
        try {
            // Allocation failures become a null result, which write_bytes turns into false. The
            // lambda holds storage by reference, so the vector must outlive the buffer.
            storage.resize(length);
        } catch (const std::bad_alloc&) {
            return nullptr;
        } catch (const std::length_error&) {
            return nullptr;
        }
        return storage.data();
    };
    return buffer(storage.data(), storage.size(), resize, 0, 0);
}

bool buffer::write_bytes(const void* source, uint64_t length)
{
    if (length == 0)
        return true;
    // Keeps position + length from wrapping past the u64 range.
    if (length > std::numeric_limits<uint64_t>::max() - position)
        return false;
    const uint64_t end = position + length;
    if (end > capacity) {
        // Grows to exactly the end needed: at position 10, writing 4 bytes into a capacity of 12
        // asks grow for 14.
        uint8_t* moved = grow ? grow(end) : nullptr;
        if (!moved)
            return false;
        data = moved;
        capacity = end;
    }
    std::memcpy(data + position, source, length);
    position = end;
    // Size follows the cursor, so a write after position was moved back drops the bytes beyond the
    // new end from size.
    size = end;
    return true;
}

template <typename U>
bool buffer::write_unsigned(U value)
{
    uint8_t bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return write_bytes(bytes, sizeof(U));
}

bool buffer::write_u8(uint8_t value) { return write_unsigned(value); }
bool buffer::write_u16(uint16_t value) { return write_unsigned(value); }
bool buffer::write_u32(uint32_t value) { return write_unsigned(value); }
bool buffer::write_u64(uint64_t value) { return write_unsigned(value); }
bool buffer::write_f32(float value) { return write_unsigned(same_bits<uint32_t>(value)); }
bool buffer::write_f64(double value) { return write_unsigned(same_bits<uint64_t>(value)); }
bool buffer::write_bool(bool value) { return write_u8(value ? 1 : 0); }

bool buffer::write_string(const std::string& text)
{
    // Capped at INT32_MAX because read_string reads the count as an i32 and refuses negative
    // counts.
    if (text.size() > static_cast<uint64_t>(INT32_MAX))
        return false;
    return write_u32(static_cast<uint32_t>(text.size())) && write_bytes(text.data(), text.size());
}

bool buffer::write_byte_array(const uint8_t* bytes, uint64_t count)
{
    if (count > UINT32_MAX)
        return false;
    return write_u32(static_cast<uint32_t>(count)) && write_u32(1) && write_bytes(bytes, count);
}

bool buffer::write_f32_array(const float* values, uint64_t count)
{
    if (count > UINT32_MAX || !write_u32(static_cast<uint32_t>(count)) || !write_u32(sizeof(float)))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        // When an element fails, the bytes already written stay in the buffer.
        if (!write_f32(values[i]))
            return false;
    }
    return true;
}

bool buffer::read_bytes(void* destination, uint64_t length) const
{
    if (length == 0)
        return true;
    // A short read fails without moving the cursor.
    if (length > remaining())
        return false;
    std::memcpy(destination, data + position, length);
    position += length;
    return true;
}

template <typename U>
bool buffer::read_unsigned(U& value) const
{
    uint8_t bytes[sizeof(U)];
    if (!read_bytes(bytes, sizeof(U)))
        return false;
    U result = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        result = static_cast<U>(result | static_cast<U>(static_cast<U>(bytes[i]) << (8 * i)));
    value = result;
    return true;
}

bool buffer::read_u8(uint8_t& value) const { return read_unsigned(value); }
bool buffer::read_u16(uint16_t& value) const { return read_unsigned(value); }
bool buffer::read_u32(uint32_t& value) const { return read_unsigned(value); }
bool buffer::read_u64(uint64_t& value) const { return read_unsigned(value); }

bool buffer::read_i8(int8_t& value) const { return read_as(*this, &buffer::read_u8, value); }
bool buffer::read_i16(int16_t& value) const { return read_as(*this, &buffer::read_u16, value); }
bool buffer::read_i32(int32_t& value) const { return read_as(*this, &buffer::read_u32, value); }
bool buffer::read_i64(int64_t& value) const { return read_as(*this, &buffer::read_u64, value); }
bool buffer::read_f32(float& value) const { return read_as(*this, &buffer::read_u32, value); }
bool buffer::read_f64(double& value) const { return read_as(*this, &buffer::read_u64, value); }

bool buffer::read_bool(bool& value) const
{
    uint8_t byte = 0;
    if (!read_u8(byte))
        return false;
    value = byte != 0;
    return true;
}

bool buffer::read_string(std::string& text) const
{
    int32_t count = 0;
    // The count is checked against the bytes present before resize, so a bogus length cannot cause
    // a large allocation.
    if (!read_i32(count) || count < 0 || static_cast<uint64_t>(count) > remaining())
        return false;
    text.resize(static_cast<size_t>(count));
    return read_bytes(text.data(), text.size());
}

bool buffer::read_array_header(uint32_t expected_element_size, uint64_t max_count, uint32_t& count) const
{
    uint32_t element_size = 0;
    if (!read_u32(count) || !read_u32(element_size))
        return false;
    // The product is taken in 64 bits, so 0xFFFFFFFF elements of 4 bytes cannot overflow. The
    // cursor has passed both header words even when this check fails.
    return element_size == expected_element_size && count <= max_count &&
           static_cast<uint64_t>(count) * element_size <= remaining();
}

bool buffer::read_byte_array(std::vector<uint8_t>& bytes) const
{
    uint32_t count = 0;
    if (!read_array_header(1, UINT32_MAX, count))
        return false;
    bytes.resize(count);
    return read_bytes(bytes.data(), count);
}

bool buffer::read_f32_array(float_list& list) const
{
    return read_f32_array(list, static_cast<uint32_t>(list.values.size()));
}

bool buffer::read_f32_array(float_list& list, uint32_t max_count) const
{
    // Cleared first so that any failure leaves the list empty.
    list.count = 0;
    uint32_t count = 0;
    // The smaller of max_count and the array's 16 slots bounds count, so the loop never writes
    // past the fixed array.
    if (!read_array_header(sizeof(float), std::min<uint64_t>(max_count, list.values.size()), count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!read_f32(list.values[i]))
            return false;
    }
    list.count = count;
    return true;
}

} // namespace quorvel::network
