#include "query_items.h"

#include "utilities.h"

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

bool name_matches(const std::optional<std::wstring>& name, std::wstring text)
{
    if (!name)
        return true;
    to_lower(text);
    return text.find(*name) != std::wstring::npos;
}
