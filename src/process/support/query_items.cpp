#include "query_items.h"

#include "log.h"
#include "utilities.h"

#include <cstdint>

namespace {

// A word's value as the log shows it.
int64_t shown(int32_t word, bool is_unsigned)
{
    return is_unsigned ? int64_t(uint32_t(word)) : int64_t(word);
}

bool reads_unsigned(const query_number& number)
{
    return number.read == query_number::reading::unsigned_word;
}

} // namespace

query_items::query_items(const wchar_t* query)
{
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

int32_t query_items::word(const wchar_t* key, int32_t missing, bool is_unsigned) const
{
    const auto item = items_.find(key);
    if (item == items_.end())
        return missing;
    // An unsigned word has no value below 0: "-1" is no 4294967295.
    const int64_t least = is_unsigned ? 0 : INT32_MIN;
    const int64_t most = is_unsigned ? UINT32_MAX : INT32_MAX;
    if (const std::optional<int32_t> value = decimal_or_hex_value(item->second.c_str(), least, most))
        return *value;
    const auto value = int32_t(uint32_t(decimal_value(item->second.c_str(), least, most)));
    log_entry(log_level::warning)
        .append(L"\"")
        .append(key)
        .append(L":")
        .append(item->second)
        .append(L"\" is no 32-bit number (decimal, or hex after 0x); read as ")
        .append(shown(value, is_unsigned))
        .append(L".");
    return value;
}

int32_t query_items::value_of(const query_number& number) const
{
    if (number.read == query_number::reading::decimal)
        return this->number(number.key, number.missing);
    return word(number.key, number.missing, reads_unsigned(number));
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
        .append(shown(criteria.first, reads_unsigned(first)))
        .append(L"  ")
        .append(second.key)
        .append(L":")
        .append(shown(criteria.second, reads_unsigned(second)));
    return criteria;
}

bool name_matches(const std::optional<std::wstring>& name, std::wstring text)
{
    if (!name)
        return true;
    to_lower(text);
    return text.find(*name) != std::wstring::npos;
}
