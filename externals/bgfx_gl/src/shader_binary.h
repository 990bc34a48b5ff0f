#pragma once
// Reading the system's shader binaries: magic (stage letter, 'S', 'H', 8),
// input and output hashes, the uniform table, then the code. The GLSL code
// is taken as written; what follows it (a Direct3D tail) is ignored.

#include <cstdint>
#include <string>
#include <string_view>

namespace bgfx::detail {

struct ShaderBinary {
    char stage = 0;        // 'V', 'F' or 'C'
    std::string_view code; // up to the first zero byte
};

// False, with the reason in `error`, for data that is no such binary.
bool parseShaderBinary(const uint8_t* data, uint32_t size, ShaderBinary& binary, std::string& error);

} // namespace bgfx::detail
