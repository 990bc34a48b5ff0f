/*
 * Converts between UTF-8 bytes and wide text. decode_one validates and decodes a single sequence,
 * and every decoder is built on it. The lossy and Latin-1 decoders share one loop that differs
 * only in what an invalid byte becomes, and that loop always moves one byte past such a byte. The
 * strict decoder gives up at the first invalid sequence. Encoding swaps each non-scalar for U+FFFD
 * and then writes bytes through append_utf8, while escaped_text works on wide text alone.
 */
#include "text_encoding.h"

namespace {

constexpr wchar_t replacement = 0xFFFD;

// Decodes one scalar starting at text[i]; returns its length in bytes, or 0
// when the bytes there are no valid UTF-8 (overlongs and surrogates included).
size_t decode_one(std::string_view text, size_t i, char32_t& out)
{
    // Bytes are read as unsigned char, so a lead or continuation byte of 0x80 and above compares
    // as its value even where char is signed.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    size_t length;
    char32_t value;
    char32_t minimum;
    // Each lead pattern sets the sequence length, the payload bits the lead keeps, and the
    // smallest value that needs this length. For example, C0 80 decodes to 0, which is below 0x80,
    // so that overlong form is rejected further down.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte (10xxxxxx) or a lead of F8 to FF starts no sequence.
        return 0;
    }
    // A sequence cut off at the end of the text fails here, so the caller drops only its lead byte
    // and goes on from the next byte.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation adds six bits. For E2 82 AC the value goes 0x2, then 0x82, then
        // 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Leads F5 to F7 pass the mask test above but give values beyond 0x10FFFF, so this check is
    // what rejects them.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    out = value;
    return length;
}

// The caller must pass a scalar no greater than 0x10FFFF, since the four-byte branch has no upper
// bound of its own.
void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes UTF-8, each byte that starts no valid sequence becoming `invalid(byte)`.
template <typename Invalid>
std::wstring decode_with(std::string_view text, Invalid invalid)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        const size_t length = decode_one(text, i, c);
        // After a failure only one byte is used up. For "\xE2\x82A" the E2 and the 82 each fail on
        // their own, so the result is two invalid-byte results followed by "A".
        out += length ? static_cast<wchar_t>(c) : invalid(static_cast<unsigned char>(text[i]));
        i += length ? length : 1;
    }
    return out;
}

} // namespace

std::wstring utf8_to_wide_lossy(std::string_view text)
{
    return decode_with(text, [](unsigned char) { return replacement; });
}

std::wstring utf8_to_wide_latin1_fallback(std::string_view text)
{
    return decode_with(text, [](unsigned char byte) { return static_cast<wchar_t>(byte); });
}

// The text is all or nothing: no partial result comes back.
std::optional<std::wstring> utf8_to_wide_strict(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        const size_t length = decode_one(text, i, c);
        if (!length)
            return std::nullopt;
        out += static_cast<wchar_t>(c);
        i += length;
    }
    return out;
}

std::string wide_to_utf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t w : text) {
        auto c = static_cast<char32_t>(w);
        // wchar_t holds values UTF-8 cannot encode, such as lone surrogates and values above
        // 0x10FFFF, so each becomes U+FFFD (EF BF BD) instead.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = replacement;
        append_utf8(out, c);
    }
    return out;
}

std::wstring escaped_text(std::wstring_view text)
{
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (c == L'\\' || c == L'"') {
            out += L'\\';
            out += c;
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            out += L"\\x";
            out += digits[(c >> 4) & 0xF];
            out += digits[c & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}
