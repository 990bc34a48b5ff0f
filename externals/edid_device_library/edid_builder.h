#pragma once
// Builds valid EDID base blocks for any manufacturer id, product code, serial
// number and monitor name: the simulated displays generate their monitors'
// EDIDs with it, and tests and tools write such blocks where a monitor would.

#include "edid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A video timing with simple fixed blanking; pixelClock in Hz, a multiple of
// 10 kHz as an EDID timing descriptor holds it.
struct VideoTiming {
    uint32_t pixelClock;
    uint16_t horizontalActive;
    uint16_t horizontalFrontPorch;
    uint16_t horizontalSyncWidth;
    uint16_t horizontalBlanking;
    uint16_t verticalActive;
    uint16_t verticalFrontPorch;
    uint16_t verticalSyncWidth;
    uint16_t verticalBlanking;

    uint32_t horizontalTotal() const { return uint32_t(horizontalActive) + horizontalBlanking; }
    uint32_t verticalTotal() const { return uint32_t(verticalActive) + verticalBlanking; }
};

// nullopt when the size or rate cannot be timed (0, beyond 16384 pixels or
// 1000 Hz, or a clock beyond 32 bits).
std::optional<VideoTiming> VideoTimingFor(uint32_t width, uint32_t height, float refreshRate);

struct EdidBlockSpec {
    std::string manufacturerId; // three letters A to Z
    uint16_t productCode = 0;
    uint32_t serialNumber = 0;
    std::optional<std::string> monitorName; // at most 13 bytes; none: no name descriptor
    std::optional<VideoTiming> preferredTiming; // none, or beyond a descriptor's fields: no timing descriptor
};

std::array<uint8_t, EdidBlockSize> EdidBuildBlock(const EdidBlockSpec& spec);
