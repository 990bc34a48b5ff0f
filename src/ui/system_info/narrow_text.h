#pragma once
// Wide text written into the report's narrow (UTF-8) stream.

#include <cstddef>
#include <ostream>
#include <string>

// Writes a NUL-terminated text unit by unit: below 0x80 as it is, 0x80-0xFF
// as its two UTF-8 bytes, anything above as `defaultChar`. Null writes nothing.
void writeNarrowed(std::ostream& out, const wchar_t* text, char defaultChar);

// UTF-8 of `length` units; empty when a unit is no Unicode scalar value.
std::string utf8FromWide(const wchar_t* text, size_t length);
