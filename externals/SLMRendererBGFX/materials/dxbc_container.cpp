/*
 * Wraps compiled Direct3D byte code in a DXBC container of two chunks.
 */
#include "dxbc_container.h"

namespace {

constexpr uint32_t kHeaderSize = 4 + 16 + 4 + 4 + 4 + 2 * 4;
constexpr uint32_t kChunkHeaderSize = 8;

void fourCc(ByteWriter& out, const char (&code)[5])
{
    out.bytes(code, 4);
}

} // namespace

void writeDxbcContainer(ByteWriter& out, const std::vector<uint8_t>& byteCode)
{
    // For 10 bytes of code: padding 2, 3 words, a shader chunk of 20 bytes, chunk offsets 40 and
    // 48, and a total of 76.
    const uint32_t padding = uint32_t((4 - byteCode.size() % 4) % 4);
    const uint32_t codeWords = uint32_t((byteCode.size() + padding) / 4);
    const uint32_t shaderSize = 8 + codeWords * 4;
    const uint32_t shaderOffset = kHeaderSize + kChunkHeaderSize;
    const uint32_t totalSize = shaderOffset + kChunkHeaderSize + shaderSize;

    fourCc(out, "DXBC");
    for (int i = 0; i < 4; ++i)
        out.u32(0);
    out.u32(1);
    out.u32(totalSize);
    out.u32(2);
    out.u32(kHeaderSize);
    out.u32(shaderOffset);

    fourCc(out, "Aon9");
    out.u32(0);

    fourCc(out, "SHDR");
    out.u32(shaderSize);
    out.u32(0);
    // The length in words counts the version word and itself: 2 + 3 = 5 in the example.
    out.u32(2 + codeWords);
    out.bytes(byteCode.data(), byteCode.size());
    for (uint32_t i = 0; i < padding; ++i)
        out.u8(0);
}
