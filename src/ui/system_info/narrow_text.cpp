/*
 * Turns wide text into narrow bytes. writeNarrowed streams each unit up to 0xFF as UTF-8, and
 * utf8FromWide checks every unit before passing the whole span to wide_to_utf8.
 */
#include "narrow_text.h"

#include "process/support/text_encoding.h"

void writeNarrowed(std::ostream& out, const wchar_t* text, char defaultChar)
{
    if (!text)
        return;
    for (; *text; ++text) {
        const auto unit = static_cast<uint32_t>(*text);
        if (unit < 0x80) {
            out.put(static_cast<char>(unit));
        } else if (unit < 0x100) {
            // For 0xE9 this writes 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
            out.put(static_cast<char>(0xC0 | (unit >> 6)));
            out.put(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            out.put(defaultChar);
        }
    }
}

std::string utf8FromWide(const wchar_t* text, size_t length)
{
    if (!text)
        return {};
    const std::wstring_view units(text, length);
    for (const wchar_t unit : units) {
        const auto value = static_cast<uint32_t>(unit);
        // A single surrogate or out-of-range unit empties the whole result rather than converting
        // part of it.
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return {};
    }
    return wide_to_utf8(units);
}
