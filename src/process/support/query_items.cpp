/*
 * Parses a query of key:value items separated by semicolons into items_ through
 * parse_key_value_list, handing it the usual whitespace characters. Lookups give a default for a
 * missing key. A number is read as decimal, or as a 32-bit word that also takes hex after 0x; a
 * word out of range is logged as a warning and still gives a bounded value. read_query_criteria
 * combines the lower-cased name with two such numbers and logs what it read. name_matches lowers
 * the text and looks for the name inside it.
 */
#include "query_items.h"

#include "log.h"
#include "utilities.h"

#include <algorithm>
#include <cstdint>

query_items::query_items(const wchar_t* query)
{
    // A null query parses like an empty one, so every lookup returns its default.
    parse_key_value_list(query ? query : L"", L';', L':', items_, L" \t\n\r\f\v");
}

std::optional<std::wstring> query_items::lower_cased(const wchar_t* key) const
{
    const auto item = items_.find(key);
    if (item == items_.end())
        return std::nullopt;
    std::wstring value = item->second;
    to_lower(value);
    return value;
}

int32_t query_items::number(const wchar_t* key, int32_t missing) const
{
    const auto item = items_.find(key);
    return item == items_.end() ? missing : decimal_value(item->second.c_str());
}

int32_t query_items::word(const wchar_t* key, int32_t missing, bool either_sign) const
{
    const auto item = items_.find(key);
    if (item == items_.end())
        return missing;
    const wchar_t* text = item->second.c_str();
    // The upper bound is 4294967295 for either sign and 2147483647 otherwise.
    const int64_t most = either_sign ? UINT32_MAX : INT32_MAX;
    if (const std::optional<int32_t> value = decimal_or_hex_value(text, most))
        return *value;
    // Beyond 32 bits a hex word of either sign is held as its decimal form is.
    const std::optional<uint64_t> hex = hex_digits_value(text);
    // Hex of either sign is capped at UINT32_MAX, so "0x1FFFFFFFF" is held as 4294967295, and the
    // cast below turns that into -1; any other text goes to decimal_value with INT32_MIN and
    // `most` as its bounds.
    const int64_t held = either_sign && hex ? int64_t(std::min<uint64_t>(*hex, UINT32_MAX))
                                            : decimal_value(text, INT32_MIN, most);
    const auto value = int32_t(uint32_t(held));
    log_entry(log_level::warning)
        .append(L"\"")
        .append(key)
        .append(L":")
        .append(item->second)
        .append(L"\" is no 32-bit number (decimal, or hex after 0x); read as ")
        .append(value)
        .append(L".");
    return value;
}

int32_t query_items::value_of(const query_number& number) const
{
    if (number.read == query_number::reading::decimal)
        return this->number(number.key, number.missing);
    return word(number.key, number.missing, number.read == query_number::reading::word_of_either_sign);
}

query_criteria read_query_criteria(const wchar_t* query, const wchar_t* attempt, query_number first,
                                   query_number second)
{
    const query_items items(query);
    const query_criteria criteria{items.lower_cased(L"name"), items.value_of(first), items.value_of(second)};
    log_entry(log_level::information)
        .append(attempt)
        .append(L"  name:")
        .append(criteria.name ? *criteria.name : std::wstring(L"<None>"))
        .append(L"  ")
        .append(first.key)
        .append(L":")
        .append(criteria.first)
        .append(L"  ")
        .append(second.key)
        .append(L":")
        .append(criteria.second);
    return criteria;
}

bool name_matches(const std::optional<std::wstring>& name, std::wstring text)
{
    // With no name, every text matches.
    if (!name)
        return true;
    to_lower(text);
    // The name is used as given, so it must already be lower case to match; an empty name is found
    // in any text.
    return text.find(*name) != std::wstring::npos;
}
