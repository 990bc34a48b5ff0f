/*
 * Reads fixed offsets of a 128-byte EDID base block. It checks validity by header and byte sum,
 * and reads the packed manufacturer letters, the product code and the serial. It takes the monitor
 * name from the four 18-byte descriptors and can dump the whole block as Intel HEX.
 */
#include "edid.h"

#include <cstdio>

namespace {

constexpr uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t descriptorOffsets[] = {54, 72, 90, 108};
constexpr uint8_t monitorNameTag = 0xFC;
constexpr size_t monitorNameLength = 13;

} // namespace

bool EdidIsValid(const uint8_t* block)
{
    if (!block)
        return false;
    for (size_t i = 0; i < sizeof header; ++i) {
        if (block[i] != header[i])
            return false;
    }
    unsigned sum = 0;
    for (size_t i = 0; i < EdidBlockSize; ++i)
        sum += block[i];
    // The unsigned sum of 128 bytes cannot overflow, and the block is valid only when that total
    // is a multiple of 256.
    return sum % 256 == 0;
}

std::string& EdidGetManufacturerId(const uint8_t* block, std::string& out)
{
    if (!block)
        return out;
    const unsigned word = (unsigned(block[8]) << 8) | block[9];
    // Bytes 8-9 are big-endian. The word 0x0443 gives the fields 1, 2 and 3, which read as "ABC".
    out.assign({char(0x40 + ((word >> 10) & 0x1F)), char(0x40 + ((word >> 5) & 0x1F)), char(0x40 + (word & 0x1F))});
    return out;
}

uint16_t EdidGetProductCode(const uint8_t* block)
{
    // The product code is little-endian, unlike the manufacturer id: the bytes 0x32 0x81 give
    // 0x8132.
    return block ? uint16_t(block[10] | (block[11] << 8)) : 0;
}

std::string EdidGetHardwareId(const uint8_t* block)
{
    if (!block)
        return {};
    std::string id;
    EdidGetManufacturerId(block, id);
    char product[8];
    std::snprintf(product, sizeof product, "%04X", unsigned(EdidGetProductCode(block)));
    return id + product;
}

uint32_t EdidGetSerialNumber(const uint8_t* block)
{
    if (!block)
        return 0;
    return uint32_t(block[12]) | (uint32_t(block[13]) << 8) | (uint32_t(block[14]) << 16) | (uint32_t(block[15]) << 24);
}

void EdidGetMonitorName(const uint8_t* block, std::string& out)
{
    if (!block)
        return;
    for (const size_t offset : descriptorOffsets) {
        const uint8_t* descriptor = block + offset;
        // Byte 3 of a display descriptor holds its tag, and the descriptor's text starts at byte
        // 5.
        if (descriptor[3] != monitorNameTag)
            continue;
        for (size_t i = 0; i < monitorNameLength && descriptor[5 + i] != 0x0A; ++i)
            out += char(descriptor[5 + i]);
        return;
    }
}

std::string EdidToIntelHex(const uint8_t* block)
{
    std::string text;
    if (!block)
        return text;
    char digits[3];
    const auto hexByte = [&](unsigned value) {
        std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
        text += digits;
    };
    for (unsigned record = 0; record < EdidBlockSize / 16; ++record) {
        const unsigned address = record * 16;
        // The checksum covers the count byte 16, both address bytes and the data. The two address
        // bytes sum to the address itself while it stays below 256, as it does up to 112.
        unsigned sum = 16 + address;
        text += ":10";
        hexByte(address >> 8);
        hexByte(address);
        text += "00";
        for (unsigned i = 0; i < 16; ++i) {
            hexByte(block[address + i]);
            sum += block[address + i];
        }
        hexByte(0x100 - (sum & 0xFF));
        text += '\n';
    }
    text += ":00000001FF\n";
    return text;
}
