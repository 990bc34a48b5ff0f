/*
 * Generates EDID base blocks that EdidIsValid accepts and that edid.cpp reads back with the same
 * fields. VideoTimingFor derives a timing for a size and rate, using fixed porches and sync
 * widths. EdidBuildBlock fills a zeroed array with the header, the identity, fixed basic
 * parameters, up to two filled descriptors and the checksum. The timing descriptor is written only
 * when its values fit the descriptor's fields.
 */
#include "edid_builder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t descriptorSize = 18;
constexpr uint32_t edidClockUnit = 10000;        // Hz
// This is 655.35 MHz, the largest clock that a 16-bit count of 10 kHz units can hold.
constexpr uint32_t edidClockLimit = 0xFFFF * edidClockUnit;
constexpr uint16_t edidSizeLimit = 0x0FFF; // active and blanking fields have 12 bits

bool fitsTimingDescriptor(const VideoTiming& t)
{
    return t.pixelClock <= edidClockLimit && t.horizontalActive <= edidSizeLimit &&
           t.horizontalBlanking <= edidSizeLimit && t.verticalActive <= edidSizeLimit &&
           t.verticalBlanking <= edidSizeLimit;
}

void writeTimingDescriptor(uint8_t* d, const VideoTiming& t)
{
    const uint32_t clock = t.pixelClock / edidClockUnit;
    d[0] = uint8_t(clock);
    d[1] = uint8_t(clock >> 8);
    d[2] = uint8_t(t.horizontalActive);
    d[3] = uint8_t(t.horizontalBlanking);
    // The upper four bits of the 12-bit active and blanking values share one byte, with the active
    // value in the high nibble.
    d[4] = uint8_t(((t.horizontalActive >> 8) << 4) | (t.horizontalBlanking >> 8));
    d[5] = uint8_t(t.verticalActive);
    d[6] = uint8_t(t.verticalBlanking);
    d[7] = uint8_t(((t.verticalActive >> 8) << 4) | (t.verticalBlanking >> 8));
    d[8] = uint8_t(t.horizontalFrontPorch);
    d[9] = uint8_t(t.horizontalSyncWidth);
    d[10] = uint8_t(((t.verticalFrontPorch & 0x0F) << 4) | (t.verticalSyncWidth & 0x0F));
    // These are the top two bits of each porch and sync value. The vertical values give their low
    // nibble to byte 10.
    d[11] = uint8_t(((t.horizontalFrontPorch >> 8) << 6) | ((t.horizontalSyncWidth >> 8) << 4) |
                    ((t.verticalFrontPorch >> 4) << 2) | (t.verticalSyncWidth >> 4));
    d[17] = 0x1E; // digital separate sync, both polarities positive
}

// A display descriptor: three zero bytes, the tag, a zero, 13 bytes of text
// ended by a line feed and padded with blanks.
void writeTextDescriptor(uint8_t* d, uint8_t tag, const std::string& text)
{
    d[3] = tag;
    std::fill(d + 5, d + descriptorSize, 0x20);
    const size_t length = std::min<size_t>(text.size(), 13);
    std::copy(text.begin(), text.begin() + length, d + 5);
    // A name of exactly 13 bytes fills the field and gets no line feed, which EdidGetMonitorName's
    // 13-byte limit allows for.
    if (length < 13)
        d[5 + length] = 0x0A;
}

void writeDummyDescriptor(uint8_t* d)
{
    // This relies on the zeroed block: only the tag is written, and every other byte stays 0.
    d[3] = 0x10;
}

} // namespace

std::optional<VideoTiming> VideoTimingFor(uint32_t width, uint32_t height, float refreshRate)
{
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || !(refreshRate > 0) || refreshRate > 1000)
        return std::nullopt;
    VideoTiming t{};
    t.horizontalActive = uint16_t(width);
    t.horizontalFrontPorch = 48;
    t.horizontalSyncWidth = 32;
    t.horizontalBlanking = 160;
    t.verticalActive = uint16_t(height);
    t.verticalFrontPorch = 3;
    t.verticalSyncWidth = 5;
    // Example, 1920 x 1080 at 60 Hz: vertical blanking is max(23, 36) = 36, so the totals are 2080
    // x 1116. That gives 139,276,800 Hz, rounded to 13928 units, or 139,280,000 Hz.
    t.verticalBlanking = uint16_t(std::max<uint32_t>(23, height / 30));
    const double clock = std::round(double(t.horizontalTotal()) * t.verticalTotal() * refreshRate / edidClockUnit);
    // A clock over 32 bits is refused here. A clock over the descriptor limit is still returned,
    // and is only left out of a built block.
    if (clock * edidClockUnit > double(UINT32_MAX))
        return std::nullopt;
    t.pixelClock = uint32_t(clock) * edidClockUnit;
    return t;
}

std::array<uint8_t, EdidBlockSize> EdidBuildBlock(const EdidBlockSpec& spec)
{
    std::array<uint8_t, EdidBlockSize> block{};
    uint8_t* b = block.data();
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), b);

    unsigned id = 0;
    // Letters are packed 5 bits each, with 'A' as 1, and missing letters give 0. For example,
    // "ABC" packs to 0x0443.
    for (size_t i = 0; i < 3; ++i)
        id = (id << 5) | (i < spec.manufacturerId.size() ? (spec.manufacturerId[i] - 0x40) & 0x1F : 0);
    b[8] = uint8_t(id >> 8);
    b[9] = uint8_t(id);
    b[10] = uint8_t(spec.productCode);
    b[11] = uint8_t(spec.productCode >> 8);
    for (int i = 0; i < 4; ++i)
        b[12 + i] = uint8_t(spec.serialNumber >> (8 * i));
    b[16] = 1;    // week of manufacture
    b[17] = 34;   // year of manufacture - 1990
    b[18] = 1;    // EDID 1.3
    b[19] = 3;
    b[20] = 0x80; // digital input
    b[23] = 120;  // gamma 2.2
    const uint8_t chromaticity[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    std::copy(std::begin(chromaticity), std::end(chromaticity), b + 25);
    std::fill(b + 38, b + 54, 0x01); // no standard timings

    const bool timed = spec.preferredTiming && fitsTimingDescriptor(*spec.preferredTiming);
    b[24] = timed ? 0x0A : 0x08; // RGB colour; the first descriptor is the preferred timing
    if (timed)
        writeTimingDescriptor(b + 54, *spec.preferredTiming);
    else
        writeDummyDescriptor(b + 54);
    if (spec.monitorName)
        writeTextDescriptor(b + 72, 0xFC, *spec.monitorName);
    else
        writeDummyDescriptor(b + 72);
    writeDummyDescriptor(b + 90);
    writeDummyDescriptor(b + 108);

    unsigned sum = 0;
    for (size_t i = 0; i + 1 < EdidBlockSize; ++i)
        sum += b[i];
    b[127] = uint8_t(0x100 - (sum & 0xFF));
    return block;
}
