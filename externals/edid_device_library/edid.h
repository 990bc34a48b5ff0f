#pragma once
// Reading the few fields the library needs from an EDID base block, and the
// block as Intel HEX text for the system information report. Every function
// takes a pointer to the 128 bytes of the block; a null block is answered
// with false, 0, an empty text or no change.

#include <cstdint>
#include <string>

constexpr size_t EdidBlockSize = 128;

// Header 00 FF FF FF FF FF FF 00 and a byte sum of 0 modulo 256.
bool EdidIsValid(const uint8_t* block);

// Replaces `out` with the three letters of bytes 8-9 (5 bits each, 1 = 'A').
std::string& EdidGetManufacturerId(const uint8_t* block, std::string& out);

uint16_t EdidGetProductCode(const uint8_t* block);

// The manufacturer id and the product code as four upper-case hexadecimal
// digits ("QVR8132"): how the system names the monitor's hardware.
std::string EdidGetHardwareId(const uint8_t* block);
uint32_t EdidGetSerialNumber(const uint8_t* block);

// Appends the text of the first monitor-name descriptor (at most 13 bytes,
// up to a line feed); appends nothing when there is none.
void EdidGetMonitorName(const uint8_t* block, std::string& out);

// Eight data records of 16 bytes and the end record, each line ending in "\n".
std::string EdidToIntelHex(const uint8_t* block);
