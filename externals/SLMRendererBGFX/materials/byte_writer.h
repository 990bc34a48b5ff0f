#pragma once
// A growing block of little-endian fields, with room to fill in a field
// whose value is known only later (a size written before what it counts).

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteWriter {
public:
    void u8(uint8_t value) { bytes_.push_back(value); }
    void u16(uint16_t value) { put(value, 2); }
    void u32(uint32_t value) { put(value, 4); }
    void bytes(const void* data, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), first, first + size);
    }
    // Overwrites the four bytes at `at`, which must have been written.
    void patchU32(size_t at, uint32_t value)
    {
        for (size_t i = 0; i < 4; ++i)
            bytes_.at(at + i) = uint8_t(value >> (8 * i));
    }

    size_t position() const { return bytes_.size(); }
    const std::vector<uint8_t>& data() const { return bytes_; }

private:
    void put(uint32_t value, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes_.push_back(uint8_t(value >> (8 * i)));
    }

    std::vector<uint8_t> bytes_;
};
