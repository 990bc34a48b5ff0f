/*
 * Checks the header of a shader binary and walks its uniform table only to find where the code
 * starts. It then returns a view of the code up to its first zero byte, without copying.
 */
#include "shader_binary.h"

#include <cstring>

namespace bgfx::detail {

namespace {

constexpr uint8_t kFormatVersion = 8;

// Little-endian reads that fail instead of running past the end.
class Reader {
public:
    Reader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

    bool skip(uint32_t count)
    {
        // Compared against the bytes left rather than position plus count, so a huge count cannot
        // wrap around.
        if (count > size_ - position_)
            return false;
        position_ += count;
        return true;
    }
    template <typename T>
    bool read(T& value)
    {
        // Little-endian: bytes 01 02 read into a uint16_t give 0x0201. On failure the value stays
        // 0.
        value = 0;
        if (sizeof(T) > size_ - position_)
            return false;
        for (unsigned i = 0; i < sizeof(T); ++i)
            value |= static_cast<T>(static_cast<T>(data_[position_ + i]) << (8 * i));
        position_ += sizeof(T);
        return true;
    }
    const uint8_t* here() const { return data_ + position_; }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t position_ = 0;
};

} // namespace

bool parseShaderBinary(const uint8_t* data, uint32_t size, ShaderBinary& binary, std::string& error)
{
    Reader reader(data, size);
    uint8_t magic[4] = {};
    for (uint8_t& byte : magic)
        if (!reader.read(byte)) {
            error = "The shader binary is too short.";
            return false;
        }
    // strchr also matches the string's terminating zero, so a zero stage byte has to be excluded
    // explicitly.
    if (std::strchr("VFC", magic[0]) == nullptr || magic[0] == 0 || magic[1] != 'S' || magic[2] != 'H') {
        error = "The data is not a shader binary.";
        return false;
    }
    if (magic[3] != kFormatVersion) {
        error = "The shader binary has version " + std::to_string(magic[3]) + "; version " +
                std::to_string(kFormatVersion) + " is read.";
        return false;
    }

    uint16_t uniformCount = 0;
    // Eight bytes of hashes, then the uniform count. Each entry is a length byte, the name, then
    // eight bytes, so a 5-byte name skips 13.
    bool complete = reader.skip(8) && reader.read(uniformCount);
    for (uint16_t i = 0; complete && i < uniformCount; ++i) {
        uint8_t nameLength = 0;
        // name, type, count, register offset, register count, texture info
        complete = reader.read(nameLength) && reader.skip(nameLength + 1 + 1 + 2 + 2 + 2);
    }
    uint32_t codeSize = 0;
    complete = complete && reader.read(codeSize);
    // The view points into the caller's data, which must outlive the binary.
    const uint8_t* code = reader.here();
    if (!complete || !reader.skip(codeSize)) {
        error = "The shader binary is cut short.";
        return false;
    }
    binary.stage = static_cast<char>(magic[0]);
    // Code without a zero byte takes all codeSize bytes.
    const void* end = std::memchr(code, 0, codeSize);
    binary.code = std::string_view(reinterpret_cast<const char*>(code),
                                   end ? static_cast<const uint8_t*>(end) - code : codeSize);
    return true;
}

} // namespace bgfx::detail
