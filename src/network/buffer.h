#pragma once
// The byte buffer through which every message of the SDK link is written and
// read: little-endian, no alignment, no padding. It does not own its storage;
// `grow` is asked for more room. Every operation answers true when done and
// never throws.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::network {

// Up to 16 f32 values held in place, so that reading them allocates nothing.
struct float_list {
    uint32_t count = 0;
    std::array<float, 16> values{};
};

class buffer {
public:
    // Returns storage (possibly moved) of at least the requested bytes, or
    // null when it cannot grow.
    using grow_function = std::function<uint8_t*(uint64_t)>;

    buffer(uint8_t* data, uint64_t capacity, grow_function grow, uint64_t size, uint64_t position);

    // Over a received frame: the cursor behind the 8-byte header, no growth.
    static buffer for_frame(uint8_t* frame, uint64_t length);
    // Over an outgoing byte vector, emptied first; growth resizes the vector
    // to exactly the length asked for.
    static buffer for_vector(std::vector<uint8_t>& storage);

    bool write_u8(uint8_t value);
    bool write_u16(uint16_t value);
    bool write_u32(uint32_t value);
    bool write_u64(uint64_t value);
    bool write_f32(float value);
    bool write_f64(double value);
    bool write_bool(bool value);
    // A length of 0 succeeds without touching the buffer.
    bool write_bytes(const void* source, uint64_t length);
    // i32 byte count, then the bytes (none for an empty string).
    bool write_string(const std::string& text);
    // u32 count, element size 1, the bytes.
    bool write_byte_array(const uint8_t* bytes, uint64_t count);
    // u32 count, element size 4, the values.
    bool write_f32_array(const float* values, uint64_t count);
    // u32 count, element size E, then each element through
    // `write_element(buffer&, const element&)`, which must write exactly E bytes.
    template <typename List, typename Writer>
    bool write_elements(const List& list, uint32_t element_size, Writer&& write_element);

    bool read_u8(uint8_t& value) const;
    bool read_i8(int8_t& value) const;
    bool read_u16(uint16_t& value) const;
    bool read_i16(int16_t& value) const;
    bool read_u32(uint32_t& value) const;
    bool read_i32(int32_t& value) const;
    bool read_u64(uint64_t& value) const;
    bool read_i64(int64_t& value) const;
    bool read_f32(float& value) const;
    bool read_f64(double& value) const;
    // Any non-zero byte is true.
    bool read_bool(bool& value) const;
    // A length of 0 succeeds.
    bool read_bytes(void* destination, uint64_t length) const;
    bool read_string(std::string& text) const;
    bool read_byte_array(std::vector<uint8_t>& bytes) const;
    // At most the list's room, or `max_count` when that is smaller; anything
    // else fails with a count of 0.
    bool read_f32_array(float_list& list) const;
    bool read_f32_array(float_list& list, uint32_t max_count) const;
    // u32 count and u32 element size, which must be `element_size`; then each
    // element through `read_element(const buffer&, element&)`, which must
    // consume exactly that many bytes.
    template <typename List, typename Reader>
    bool read_elements(List& list, uint32_t element_size, Reader&& read_element) const;

    // Bytes between the cursor and the end of the valid bytes.
    uint64_t remaining() const { return position <= size ? size - position : 0; }

    uint8_t* data;
    uint64_t capacity;
    grow_function grow;
    uint64_t size;
    // Readers are const but move the cursor.
    mutable uint64_t position;

private:
    template <typename U>
    bool write_unsigned(U value);
    template <typename U>
    bool read_unsigned(U& value) const;
    // Reads a u32 count and element size and checks both against the bytes
    // present before anything is allocated.
    bool read_array_header(uint32_t expected_element_size, uint64_t max_count, uint32_t& count) const;
};

template <typename List, typename Writer>
bool buffer::write_elements(const List& list, uint32_t element_size, Writer&& write_element)
{
    if (list.size() > UINT32_MAX)
        return false;
    if (!write_u32(static_cast<uint32_t>(list.size())) || !write_u32(element_size))
        return false;
    for (const auto& element : list) {
        const uint64_t start = position;
        if (!write_element(*this, element) || position - start != element_size)
            return false;
    }
    return true;
}

template <typename List, typename Reader>
bool buffer::read_elements(List& list, uint32_t element_size, Reader&& read_element) const
{
    uint32_t count = 0;
    if (!read_array_header(element_size, UINT32_MAX, count))
        return false;
    list.resize(count);
    for (auto& element : list) {
        const uint64_t start = position;
        if (!read_element(*this, element) || position - start != element_size)
            return false;
    }
    return true;
}

} // namespace quorvel::network
