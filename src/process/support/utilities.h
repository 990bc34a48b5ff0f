#pragma once
// Small helpers shared by the whole process.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// $HOME, else the passwd entry's home; `out` is left as it was when neither exists.
void user_profile_folder(std::wstring& out);

// Splits "key:value;key:value" into `map` (separators and trim set given).
// Empty items and tokens are dropped; false when an item has more than two tokens.
bool parse_key_value_list(std::wstring_view text, wchar_t item_separator, wchar_t key_value_separator,
                          std::map<std::wstring, std::wstring>& map, std::wstring_view trim_set);

// Strict UTF-8 decoding (this platform's narrow code page is UTF-8 either way);
// empties `out` and answers false on invalid or empty input.
bool multibyte_to_wide(std::string_view text, std::wstring& out, bool utf8);

// strftime of the current local time into at most 32 bytes.
bool format_local_time(const char* format, std::wstring& out);

// Lower-cases ASCII A-Z only, whatever the locale.
void to_lower(std::wstring& text);

// "0x" and 16 upper-case hexadecimal digits.
bool pointer_to_text(const void* pointer, std::string& out);

// Fills the first `total` bytes with repetitions of the first `filled` bytes.
void fill_repeat(void* buffer, size_t total, size_t filled);

// Command-line text is UTF-8 (invalid bytes become U+FFFD); null or empty
// input leaves `out` as it was.
void argument_to_wide(const char* text, std::wstring& out);

// A decimal number as the C library's strtol/wcstol read it (leading blanks,
// a sign, the digits up to the first other character; 0 without digits),
// held to 32 bits.
int32_t decimal_value(const char* text);
int32_t decimal_value(const wchar_t* text);
// The same held to [least, most] instead.
int64_t decimal_value(const wchar_t* text, int64_t least, int64_t most);

// A whole text that is a 32-bit number: decimal from INT32_MIN to
// `decimal_most` (INT32_MAX for a signed word, UINT32_MAX for a word of
// either sign), or after "0x" the hexadecimal digits of a word; the word's
// bits (0xFFFFFFFF is -1, and so is 4294967295 where it is allowed). Nullopt
// for anything else, such as "abc", "12abc", "0x" alone or a number beyond
// the range.
std::optional<int32_t> decimal_or_hex_value(const wchar_t* text, int64_t decimal_most = INT32_MAX);

// "0x" and hexadecimal digits alone (the C library would also take blanks, a
// sign or a second "0x"): their value, held to UINT64_MAX; nullopt otherwise.
std::optional<uint64_t> hex_digits_value(const wchar_t* text);

// Yields for 0 or below, else sleeps that many milliseconds.
void sleep_ms(int milliseconds);
