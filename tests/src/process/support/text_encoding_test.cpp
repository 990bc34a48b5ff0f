#include "text_encoding.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    std::string bytes;
    std::wstring lossy;
    bool valid;
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, Table)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(utf8_to_wide_lossy(c.bytes), c.lossy);
    const auto strict = utf8_to_wide_strict(c.bytes);
    EXPECT_EQ(strict.has_value(), c.valid);
    if (strict) {
        EXPECT_EQ(*strict, c.lossy);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(DecodeCase{"plain", L"plain", true},
                      DecodeCase{"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", L"\u00e9\u4e2d\U0001F600", true},
                      DecodeCase{"a\x80z", L"a\uFFFDz", false},                  // stray continuation
                      DecodeCase{"\xc0\xaf", L"\uFFFD\uFFFD", false},            // overlong
                      DecodeCase{"\xed\xa0\x80", L"\uFFFD\uFFFD\uFFFD", false},  // surrogate
                      DecodeCase{"\xe4\xb8", L"\uFFFD\uFFFD", false},            // cut short
                      DecodeCase{"\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD", false}, // above U+10FFFF
                      DecodeCase{std::string("a\0b", 3), std::wstring(L"a\0b", 3), true}));

TEST(Utf8Encode, RoundTripsAndReplacesNonScalars)
{
    const std::wstring text = L"\u00e9\u4e2d\U0001F600 ok";
    EXPECT_EQ(utf8_to_wide_lossy(wide_to_utf8(text)), text);
    EXPECT_EQ(wide_to_utf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
    EXPECT_EQ(wide_to_utf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xef\xbf\xbd");
}

} // namespace
