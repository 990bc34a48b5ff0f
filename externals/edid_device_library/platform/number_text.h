#pragma once
// Numbers as description files and sysfs write them, read without locale.

#include <cstdint>
#include <optional>
#include <string_view>

namespace edid::platform {

// A whole number, decimal or "0x" hexadecimal, optionally negative, in [minimum, maximum].
std::optional<int64_t> parseWholeNumber(std::string_view text, int64_t minimum, int64_t maximum);

// One to `digits` hexadecimal digits without prefix.
std::optional<uint32_t> parseHexDigits(std::string_view text, size_t digits);

// Decimal digits with an optional fraction ("59.94").
std::optional<float> parseDecimalFraction(std::string_view text);

} // namespace edid::platform
