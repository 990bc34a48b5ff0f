/*
 * Tests for string and system helpers cover parsing key:value lists into a map, repeating a prefix
 * to fill a buffer, pointer text, ASCII lower-casing, multibyte and argument decoding, and decimal
 * reading clamped to 32 bits. They also cover local time formatting with a 32-byte cap and finding
 * the user's home folder. Table tests run each row through one shared body.
 */
#include "utilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Map = std::map<std::wstring, std::wstring>;
// Keys and values are trimmed of these characters, which is how "  key : \t value  " becomes key
// and value.
constexpr const wchar_t* whitespace = L" \t\n\r\f\v";

struct ParseCase {
    const wchar_t* text;
    Map expected;
    bool ok;
};

class ParseKeyValueList : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseKeyValueList, Table)
{
    const ParseCase& c = GetParam();
    Map map;
    // Per the table, an item without ":" maps to an empty value, a later duplicate key overwrites
    // an earlier one, and "k:v:w" makes the call false while still leaving k mapped to v.
    EXPECT_EQ(parse_key_value_list(c.text, L';', L':', map, whitespace), c.ok);
    EXPECT_EQ(map, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseKeyValueList,
    ::testing::Values(ParseCase{L"name:QV TARVO-2; serial:1234", {{L"name", L"QV TARVO-2"}, {L"serial", L"1234"}}, true},
                      ParseCase{L"a:1;;b", {{L"a", L"1"}, {L"b", L""}}, true},
                      ParseCase{L"x;y:z", {{L"x", L""}, {L"y", L"z"}}, true},
                      ParseCase{L"k:v:w", {{L"k", L"v"}}, false},
                      ParseCase{L"  key : \t value  ; :: ;", {{L"key", L"value"}}, true},
                      ParseCase{L"k:1;k:2", {{L"k", L"2"}}, true},
                      ParseCase{L"k: ;:v", {{L"k", L""}, {L"v", L""}}, true},
                      ParseCase{L"", {}, true}));

TEST(ParseKeyValueList, KeepsExistingEntries)
{
    Map map{{L"old", L"1"}};
    EXPECT_TRUE(parse_key_value_list(L"new:2", L';', L':', map, whitespace));
    EXPECT_EQ(map, (Map{{L"old", L"1"}, {L"new", L"2"}}));
}

// The first filled bytes repeat up to total: "abc" filling 13 gives "abcabcabcabca", with the last
// copy cut short. Bytes past total stay untouched.
struct FillCase {
    std::string before;
    size_t total;
    size_t filled;
    std::string after;
};

class FillRepeat : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRepeat, Table)
{
    const FillCase& c = GetParam();
    std::string buffer = c.before;
    // A filled count of 0, or one not below total, leaves the buffer exactly as it was.
    fill_repeat(buffer.data(), c.total, c.filled);
    EXPECT_EQ(buffer, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillRepeat,
    ::testing::Values(FillCase{"abc.........", 12, 3, "abcabcabcabc"},
                      FillCase{"abc..........", 13, 3, "abcabcabcabca"},
                      FillCase{"ab.....", 7, 2, "abababa"},
                      FillCase{"a.......", 8, 1, "aaaaaaaa"},
                      FillCase{"abc..", 4, 3, "abca."},
                      FillCase{"abc", 3, 3, "abc"},      // nothing left to fill
                      FillCase{"abc", 2, 3, "abc"},      // filled count above the total
                      FillCase{"......", 6, 0, "......"} // nothing to repeat
                      ));

TEST(PointerToText, SixteenUpperCaseDigits)
{
    std::string text;
    // Pointers print as "0x" and 16 upper-case hex digits, and a null pointer gives all zeros.
    ASSERT_TRUE(pointer_to_text(reinterpret_cast<const void*>(0x1a2b), text));
    EXPECT_EQ(text, "0x0000000000001A2B");
    ASSERT_TRUE(pointer_to_text(nullptr, text));
    EXPECT_EQ(text, "0x0000000000000000");
}

TEST(ToLower, OnlyAsciiLetters)
{
    // Only A to Z change. The "@" and "[" on either side of "Z" in ASCII stay put, as do non-ASCII
    // letters and characters beyond 0xFFFF.
    std::wstring text = L"ABC xyz \u00c4\u0130 Z@[ \U0001F600 \x10FFFF";
    to_lower(text);
    EXPECT_EQ(text, L"abc xyz \u00c4\u0130 z@[ \U0001F600 \x10FFFF");
}

TEST(MultibyteToWide, ValidInvalidAndEmpty)
{
    std::wstring out = L"old";
    // Invalid bytes make the call return false and clear the output; an empty input does the same.
    EXPECT_TRUE(multibyte_to_wide("QV \xc3\xa9", out, true));
    EXPECT_EQ(out, L"QV \u00e9");
    out = L"old";
    EXPECT_FALSE(multibyte_to_wide("bad \xff", out, true));
    EXPECT_EQ(out, L"");
    out = L"old";
    EXPECT_FALSE(multibyte_to_wide("", out, false));
    EXPECT_EQ(out, L"");
}

TEST(ArgumentToWide, DecodesUtf8AndKeepsOutputForNothing)
{
    std::wstring out = L"old";
    // Null and empty arguments leave the output as it was. Otherwise invalid bytes become
    // replacement characters.
    argument_to_wide(nullptr, out);
    EXPECT_EQ(out, L"old");
    argument_to_wide("", out);
    EXPECT_EQ(out, L"old");
    argument_to_wide("QV TARVO-2 \xc3\xa9\xff", out);
    EXPECT_EQ(out, L"QV TARVO-2 \u00e9\uFFFD");
}

TEST(DecimalValue, ReadsLikeTheCLibraryHeldTo32Bits)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // Reading follows the C library: leading spaces and a sign are accepted, and digits stop at
    // the first other character, so "0x10" reads 0. Values out of range clamp to INT32_MAX or
    // INT32_MIN.
    const Case cases[] = {
        {"4464", 4464},         {"  -17", -17},        {"+8", 8},
        {"12abc", 12},          {"abc", 0},            {"", 0},
        {"70000", 70000},       {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX},
        {"99999999999999999999", INT32_MAX}, {"-2147483649", INT32_MIN}, {"0x10", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decimal_value(c.text), c.value);
        // Each byte is widened on its own, which is enough for these ASCII texts; the wide
        // overload must give the same value.
        const std::wstring wide(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(decimal_value(wide.c_str()), c.value);
    }
    EXPECT_EQ(decimal_value(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(decimal_value(static_cast<const wchar_t*>(nullptr)), 0);
}

TEST(FormatLocalTime, FormatsAndCapsAt32Bytes)
{
    std::wstring out = L"old";
    // "%Y-%m-%d" gives 10 characters with "-" at index 4.
    ASSERT_TRUE(format_local_time("%Y-%m-%d", out));
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[4], L'-');
    // Too long for 32 bytes: strftime gives nothing.
    ASSERT_TRUE(format_local_time("%Y-%m-%d %Y-%m-%d %Y-%m-%d %Y-%m-%d", out));
    EXPECT_EQ(out, L"");
}

TEST(UserProfileFolder, HomeThenPasswd)
{
    // HOME is saved so it can be put back at the end.
    const std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::wstring out;
    // A HOME holding a UTF-8 character must come back decoded in the wide output.
    setenv("HOME", "/some/home \xc3\xa9", 1);
    user_profile_folder(out);
    EXPECT_EQ(out, L"/some/home \u00e9");
    // Without HOME the test only requires a non-empty absolute path.
    unsetenv("HOME");
    out.clear();
    user_profile_folder(out);
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(out[0], L'/');
    setenv("HOME", saved.c_str(), 1);
}

} // namespace
