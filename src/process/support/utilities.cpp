/*
 * Small helpers for a POSIX process: finding the home folder, parsing key-value lists, converting
 * and formatting text, reading numbers, filling buffers by repetition, and sleeping. Text from the
 * environment, the command line and the clock is decoded lossily, while multibyte_to_wide decodes
 * strictly. The number readers form two groups. decimal_value clamps whatever strtol or wcstoll
 * read from a prefix. decimal_or_hex_value accepts only a whole text and answers nullopt for
 * anything else. No function keeps state between calls.
 */
#include "utilities.h"

#include "text_encoding.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <vector>

void user_profile_folder(std::wstring& out)
{
    if (const char* home = std::getenv("HOME"); home && *home) {
        out = utf8_to_wide_lossy(home);
        return;
    }
    // sysconf returns -1 when there is no fixed limit, so the code then falls back to 16384 bytes.
    // getpwuid_r writes the entry's strings into the buffer, which is why pw_dir is converted
    // while the buffer still exists.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, or no entry for the user, leaves `out` untouched.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        out = utf8_to_wide_lossy(found->pw_dir);
}

namespace {

std::vector<std::wstring_view> split(std::wstring_view text, wchar_t separator)
{
    std::vector<std::wstring_view> runs;
    size_t start = 0;
    // The `<=` makes the loop visit the run after the last separator, and setting start to size+1
    // ends it. "a;;b;" gives the runs "a" and "b", because empty runs are skipped.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::wstring_view::npos)
            end = text.size();
        if (end > start)
            runs.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return runs;
}

std::wstring_view trim(std::wstring_view token, std::wstring_view trim_set)
{
    // A token made only of trim characters becomes empty, and the caller then drops it.
    const size_t first = token.find_first_not_of(trim_set);
    if (first == std::wstring_view::npos)
        return {};
    const size_t last = token.find_last_not_of(trim_set);
    return token.substr(first, last - first + 1);
}

} // namespace

bool parse_key_value_list(std::wstring_view text, wchar_t item_separator, wchar_t key_value_separator,
                          std::map<std::wstring, std::wstring>& map, std::wstring_view trim_set)
{
    bool ok = true;
    for (const std::wstring_view item : split(text, item_separator)) {
        std::vector<std::wstring_view> tokens;
        for (const std::wstring_view token : split(item, key_value_separator)) {
            const std::wstring_view trimmed = trim(token, trim_set);
            if (!trimmed.empty())
                tokens.push_back(trimmed);
        }
        if (tokens.empty())
            continue;
        // An item with extra tokens is still stored: "a:b:c" sets a to b and makes the result
        // false. A later duplicate key replaces the earlier value, and a key alone such as "a"
        // gets an empty value.
        if (tokens.size() > 2)
            ok = false;
        map[std::wstring(tokens[0])] = tokens.size() > 1 ? std::wstring(tokens[1]) : std::wstring();
    }
    return ok;
}

bool multibyte_to_wide(std::string_view text, std::wstring& out, bool /*utf8*/)
{
    out.clear();
    // Empty input answers false, even though empty text is valid UTF-8.
    if (text.empty())
        return false;
    auto wide = utf8_to_wide_strict(text);
    if (!wide)
        return false;
    out = std::move(*wide);
    return true;
}

bool format_local_time(const char* format, std::wstring& out)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return false;
    char text[32];
    // strftime returns 0 when the result does not fit in 32 bytes. `out` then becomes empty, yet
    // the function still answers true.
    const size_t length = std::strftime(text, sizeof text, format, &local);
    out = utf8_to_wide_lossy(std::string_view(text, length));
    return true;
}

void to_lower(std::wstring& text)
{
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
}

bool pointer_to_text(const void* pointer, std::string& out)
{
    char text[32];
    // %016 pads the address to 16 digits, and PRIXPTR makes them upper-case.
    const int length = std::snprintf(text, sizeof text, "0x%016" PRIXPTR, reinterpret_cast<uintptr_t>(pointer));
    if (length <= 0)
        return false;
    out.assign(text, static_cast<size_t>(length));
    return true;
}

void fill_repeat(void* buffer, size_t total, size_t filled)
{
    if (filled == 0 || filled >= total)
        return;
    auto* bytes = static_cast<unsigned char*>(buffer);
    // Each copy doubles the filled prefix by placing it right after itself, so source and
    // destination never overlap. Take total 10 and filled 3: one copy brings it to 6, 6 > 4 stops
    // the loop, and the last copy adds 4 bytes to reach 10.
    while (filled <= total - filled) {
        std::memcpy(bytes + filled, bytes, filled);
        filled *= 2;
    }
    std::memcpy(bytes + filled, bytes, total - filled);
}

void argument_to_wide(const char* text, std::wstring& out)
{
    if (text && *text)
        out = utf8_to_wide_lossy(text);
}

namespace {

int32_t held_to_32_bits(long value)
{
    // long can be 64-bit here, so strtol may return values beyond int32_t; "99999999999" becomes
    // INT32_MAX.
    return int32_t(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

} // namespace

int32_t decimal_value(const char* text)
{
    return text ? held_to_32_bits(std::strtol(text, nullptr, 10)) : 0;
}

int32_t decimal_value(const wchar_t* text)
{
    return int32_t(decimal_value(text, INT32_MIN, INT32_MAX));
}

int64_t decimal_value(const wchar_t* text, int64_t least, int64_t most)
{
    // Null text gives 0 even when 0 lies outside [least, most].
    return text ? std::clamp<int64_t>(std::wcstoll(text, nullptr, 10), least, most) : 0;
}

std::optional<uint64_t> hex_digits_value(const wchar_t* text)
{
    if (!text || text[0] != L'0' || (text[1] != L'x' && text[1] != L'X'))
        return std::nullopt;
    const std::wstring_view digits(text + 2);
    // Only bare hex digits are accepted here, because wcstoull would also take blanks, a sign or a
    // second "0x". A value too large for the type saturates at ULLONG_MAX.
    if (digits.empty() || digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring_view::npos)
        return std::nullopt;
    return uint64_t(std::wcstoull(digits.data(), nullptr, 16));
}

std::optional<int32_t> decimal_or_hex_value(const wchar_t* text, int64_t decimal_most)
{
    if (!text || !*text)
        return std::nullopt;
    if (const std::optional<uint64_t> word = hex_digits_value(text)) {
        // "0xFFFFFFFF" gives -1, while "0x1FFFFFFFF" gives nullopt.
        if (*word > UINT32_MAX)
            return std::nullopt;
        return int32_t(uint32_t(*word));
    }
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text, &end, 10);
    // `end == text` means no digits were read, and `*end` means characters follow the number. With
    // decimal_most at UINT32_MAX, "4294967295" passes and the cast through uint32_t turns it into
    // -1.
    if (end == text || *end || value < INT32_MIN || value > decimal_most)
        return std::nullopt;
    return int32_t(uint32_t(value));
}

void sleep_ms(int milliseconds)
{
    // Zero or less only yields the rest of the time slice.
    if (milliseconds <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
