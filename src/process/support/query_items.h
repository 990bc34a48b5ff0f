#pragma once
// The items of a device query or an adapter selector from the command line,
// such as "name:tarvo;serial:1234": items separated by ";", key and value by
// ":", both trimmed of white space; keys are case-sensitive.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// A number item of a query, its value when the item is missing and how it
// is read: a decimal number, or a 32-bit word in decimal or in hex (with
// "0x"), as adapter LUIDs are shown. A word of either sign (a LUID's low
// part) takes decimal values from -2147483648 to 4294967295, so that -1 and
// 4294967295 name the same word. Either word is held as its bits and logged
// signed.
struct query_number {
    enum class reading { decimal, signed_word, word_of_either_sign };
    const wchar_t* key;
    int32_t missing;
    reading read = reading::decimal;
};

class query_items {
public:
    explicit query_items(const wchar_t* query);

    // The value lower-cased (ASCII A-Z only); nullopt when the key is missing.
    std::optional<std::wstring> lower_cased(const wchar_t* key) const;
    // The value as a decimal number held to 32 bits; `missing` without the key.
    int32_t number(const wchar_t* key, int32_t missing) const;
    // The value as decimal_or_hex_value reads it; a value that is no 32-bit
    // number is read as its leading decimal digits held to the word's range
    // (a word of either sign also holds hex digits to 0xFFFFFFFF), with a
    // warning in the log.
    int32_t word(const wchar_t* key, int32_t missing, bool either_sign) const;
    // The item read as it asks.
    int32_t value_of(const query_number& number) const;

private:
    std::map<std::wstring, std::wstring> items_;
};

// What device and adapter selection look for: a lower-cased name (nullopt
// without one) and two numbers.
struct query_criteria {
    std::optional<std::wstring> name;
    int32_t first = 0;
    int32_t second = 0;
};

// Reads the criteria and logs them after `attempt`:
// "<attempt>  name:<name or <None>>  <first key>:<n>  <second key>:<n>".
query_criteria read_query_criteria(const wchar_t* query, const wchar_t* attempt, query_number first,
                                   query_number second);

// True without a name, or when the name occurs in `text` lower-cased the same way.
bool name_matches(const std::optional<std::wstring>& name, std::wstring text);
