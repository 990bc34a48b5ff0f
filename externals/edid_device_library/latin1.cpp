/*
 * Converts between Latin-1 bytes and wide text, with each byte one code point. UTF-8 input
 * converts only when strict decoding succeeds and every character is at most U+00FF.
 */
#include "latin1.h"

#include "process/support/text_encoding.h"

std::wstring latin1_to_wide(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text += wchar_t(static_cast<unsigned char>(byte));
    return text;
}

std::string wide_to_latin1_low_bytes(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t character : text)
        bytes += char(character & 0xFF);
    return bytes;
}

std::optional<std::string> utf8_to_latin1(std::string_view text)
{
    const std::optional<std::wstring> wide = utf8_to_wide_strict(text);
    if (!wide)
        return std::nullopt;
    for (const wchar_t character : *wide) {
        if (character > 0xFF)
            return std::nullopt;
    }
    return wide_to_latin1_low_bytes(*wide);
}
