/*
 * Parses numbers from text with std::from_chars, so the results never depend on the locale, and
 * rejects any text not consumed whole.
 */
#include "number_text.h"

#include <charconv>

namespace edid::platform {
namespace {

template <typename Number, typename... Base>
bool parseAll(std::string_view text, Number& value, Base... base)
{
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value, base...);
    // Both empty text and trailing characters fail: "12x" stops at 'x', leaving rest short of end.
    return !text.empty() && error == std::errc() && rest == end;
}

} // namespace

std::optional<int64_t> parseWholeNumber(std::string_view text, int64_t minimum, int64_t maximum)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    uint64_t magnitude = 0;
    // "0x" alone has size 2, so it is not taken as hexadecimal; parsed as decimal it then fails on
    // 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // Magnitudes above INT64_MAX fail, so "-9223372036854775808" is rejected even though it fits.
    if (!parseAll(hex ? text.substr(2) : text, magnitude, hex ? 16 : 10) || magnitude > uint64_t(INT64_MAX))
        return std::nullopt;
    const int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<uint32_t> parseHexDigits(std::string_view text, size_t digits)
{
    uint32_t value = 0;
    // The length is checked first: "1A2" with digits 2 fails although it parses.
    if (text.size() > digits || !parseAll(text, value, 16))
        return std::nullopt;
    return value;
}

std::optional<float> parseDecimalFraction(std::string_view text)
{
    float value = 0;
    // The character filter rejects signs, exponents, "inf" and "nan", all of which from_chars for
    // float would accept.
    if (text.find_first_not_of("0123456789.") != std::string_view::npos || !parseAll(text, value))
        return std::nullopt;
    return value;
}

} // namespace edid::platform
