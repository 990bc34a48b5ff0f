/*
 * Tests for the UTF-8 and wide-text conversions. Each table row gives bytes with their lossy
 * decoding, whether strict decoding accepts them, and their decoding with a Latin-1 fallback.
 * Encoding back to UTF-8 must round-trip and must replace values that are not Unicode scalars.
 * escaped_text must write out controls, quotes and backslashes.
 */
#include "text_encoding.h"

#include <gtest/gtest.h>

namespace {

// Per the table, lossy puts one replacement character per rejected byte, and latin1Fallback maps
// each rejected byte to the code point of the same value, so "a\x80z" gives U+0080 between the
// letters.
struct DecodeCase {
    std::string bytes;
    std::wstring lossy;
    bool valid;
    std::wstring latin1Fallback;
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, Table)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(utf8_to_wide_lossy(c.bytes), c.lossy);
    EXPECT_EQ(utf8_to_wide_latin1_fallback(c.bytes), c.latin1Fallback);
    const auto strict = utf8_to_wide_strict(c.bytes);
    EXPECT_EQ(strict.has_value(), c.valid);
    // Wherever strict decoding succeeds, it must give the same text as lossy decoding.
    if (strict) {
        EXPECT_EQ(*strict, c.lossy);
    }
}

// Lengths are explicit in the null-byte row, so a zero inside the text must survive all three
// decodings.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(DecodeCase{"plain", L"plain", true, L"plain"},
                      DecodeCase{"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", L"\u00e9\u4e2d\U0001F600", true, L"\u00e9\u4e2d\U0001F600"},
                      DecodeCase{"a\x80z", L"a\uFFFDz", false, L"a\u0080z"},                 // stray continuation
                      DecodeCase{"\xc0\xaf", L"\uFFFD\uFFFD", false, L"\u00c0\u00af"},           // overlong
                      DecodeCase{"\xed\xa0\x80", L"\uFFFD\uFFFD\uFFFD", false, L"\u00ed\u00a0\u0080"}, // surrogate
                      DecodeCase{"\xe4\xb8", L"\uFFFD\uFFFD", false, L"\u00e4\u00b8"},           // cut short
                      DecodeCase{"\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD", false, L"\u00f4\u0090\u0080\u0080"}, // above U+10FFFF
                      DecodeCase{std::string("a\0b", 3), std::wstring(L"a\0b", 3), true, std::wstring(L"a\0b", 3)},
                      // A Latin-1 name amid UTF-8: only its own byte is taken as Latin-1.
                      DecodeCase{"Caf\xe9 \xc2\xb5m", L"Caf\uFFFD \u00b5m", false, L"Caf\u00e9 \u00b5m"}));

TEST(Utf8Encode, RoundTripsAndReplacesNonScalars)
{
    const std::wstring text = L"\u00e9\u4e2d\U0001F600 ok";
    EXPECT_EQ(utf8_to_wide_lossy(wide_to_utf8(text)), text);
    // A lone surrogate and 0x110000, above the Unicode range, each encode as the same three
    // replacement bytes.
    EXPECT_EQ(wide_to_utf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
    EXPECT_EQ(wide_to_utf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xef\xbf\xbd");
}

// What a compositor or a monitor says reaches a log line or a listing as
// text that neither breaks the line nor moves a terminal, and reads back.
TEST(EscapedText, ControlsQuotesAndBackslashesAreWrittenOut)
{
    // Controls, C1 ones included, become "\x" plus two lower-case hex digits, while printable
    // non-ASCII stays. Quote and backslash get a backslash in front, so a literal "\x0a" in the
    // text stays distinct from an escaped line feed.
    const struct {
        std::wstring text;
        std::wstring shown;
    } rows[] = {
        {L"HDMI-A-1", L"HDMI-A-1"},
        {L"HDMI-A-1\n[ERR] injected line\x1b[2J", L"HDMI-A-1\\x0a[ERR] injected line\\x1b[2J"},
        {L"tab\tcr\rnul" + std::wstring(1, L'\0') + L"del\x7f", L"tab\\x09cr\\x0dnul\\x00del\\x7f"},
        {L"C1 \u0085\u009b, not \u00a0\u00e9\u4e2d", L"C1 \\x85\\x9b, not \u00a0\u00e9\u4e2d"},
        {L"say \"x\" at C:\\x0a", L"say \\\"x\\\" at C:\\\\x0a"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(escaped_text(row.text), row.shown) << wide_to_utf8(row.shown);
}

} // namespace
