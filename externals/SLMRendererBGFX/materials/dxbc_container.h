#pragma once
// The container in which Direct3D byte code travels inside a shader binary:
// "DXBC", a 16-byte checksum (left 0: the renderer hands on the byte code
// inside, which carries the compiler's own), the container version 1, the
// total size, the chunk count and the chunk offsets; then the chunks
// "Aon9" (empty) and "SHDR". The SHDR chunk holds a version word of 0, its
// length in 32-bit words (these two words included) and the compiler's
// complete output, padded with zeros to whole words. A renderer that finds
// "Aon9" takes byte code beginning with "DXBC" as the shader itself.

#include "byte_writer.h"

#include <cstdint>
#include <vector>

void writeDxbcContainer(ByteWriter& out, const std::vector<uint8_t>& byteCode);
