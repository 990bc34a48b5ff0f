/*
 * Helpers shared by the statement readers: every failed check throws StatementError through fail,
 * with a reason naming the key, word or text at fault. Keys hands out the keys a reader knows, and
 * finish then rejects whatever is left.
 */
#include "sim_parsing.h"

#include "number_text.h"
#include "process/support/text_encoding.h"

#include <algorithm>

namespace edid::platform {

void fail(std::string reason)
{
    throw StatementError{std::move(reason)};
}

std::string inQuotes(const std::string& text)
{
    return '"' + text + '"';
}

Keys::Keys(const SimStatement& statement)
{
    for (const auto& [key, value] : statement.keys) {
        // emplace reports false when the key is already there, so "a=1 a=2" fails instead of
        // silently keeping one value.
        if (!values_.emplace(key, value).second)
            fail("key " + inQuotes(key) + " given twice");
    }
}

std::optional<std::string> Keys::take(const std::string& key)
{
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    std::string value = found->second;
    // Erasing the taken key is what lets finish see only the keys no reader asked for.
    values_.erase(found);
    return value;
}

std::string Keys::require(const std::string& key)
{
    std::optional<std::string> value = take(key);
    if (!value)
        fail("missing " + key + "=");
    return *value;
}

void Keys::finish() const
{
    // The map is sorted, so with several leftover keys the alphabetically first one is reported.
    if (!values_.empty())
        fail("unknown key " + inQuotes(values_.begin()->first));
}

int64_t number(const std::string& key, const std::string& text, int64_t minimum, int64_t maximum)
{
    const std::optional<int64_t> value = parseWholeNumber(text, minimum, maximum);
    if (!value)
        fail("bad " + key + "=" + text);
    return *value;
}

uint32_t hexField(const std::string& key, const std::string& text, size_t digits)
{
    const std::optional<uint32_t> value = parseHexDigits(text, digits);
    if (!value)
        fail("bad " + key + "=" + text);
    return *value;
}

std::wstring wideText(const std::string& text)
{
    const std::optional<std::wstring> wide = utf8_to_wide_strict(text);
    if (!wide)
        fail("text is not UTF-8");
    return *wide;
}

DisplayMode mode(const std::string& text)
{
    const std::optional<DisplayMode> parsed = parseMode(text);
    if (!parsed)
        fail("bad mode " + inQuotes(text) + " (WxH@HZ)");
    return *parsed;
}

void expectWords(const SimStatement& s, size_t minimum, size_t maximum)
{
    if (s.words.size() < minimum)
        fail(s.keyword + " needs " + std::to_string(minimum) + " word(s)");
    // words[maximum] is the first word past the limit; with maximum 1 and words "A B", the error
    // names "B".
    if (s.words.size() > maximum)
        fail("unexpected " + inQuotes(s.words[maximum]));
}

SimMonitor& Builder::monitor(const std::string& label)
{
    for (SimMonitor& m : monitors) {
        if (m.label == label)
            return m;
    }
    // fail is noreturn, so no return is needed after the loop.
    fail("unknown monitor " + inQuotes(label));
}

bool Builder::hasAdapter(const std::wstring& name) const
{
    return std::any_of(adapters.begin(), adapters.end(), [&](const SimAdapter& a) { return a.adapter.name == name; });
}

} // namespace edid::platform
