/*
 * Answers reads of two registry keys by parsing os-release and cpuinfo files below a settable
 * root, which a mutex guards. read_key lowercases the path, compares it with the two known keys,
 * and reads the matching file again on each call. Keys above the known keys are reported as
 * present but without values.
 */
#include "virtual_registry.h"

#include "process/support/text_encoding.h"
#include "process/support/utilities.h"

#include <fstream>
#include <mutex>

namespace winreg::platform {
namespace {

std::mutex root_mutex;
std::string root_folder = "/";

// Shell-style value of an os-release line: quotes removed, escapes resolved.
std::string unquote(const std::string& value)
{
    // A value shorter than two characters, or without the same quote at both ends, is returned
    // unchanged; for example, "abc keeps its lone quote.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return value;
    const char quote = value.front();
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        // Inside double quotes a backslash is dropped and the character after it is kept. The i +
        // 2 bound keeps a backslash that sits just before the closing quote. Single quotes keep
        // every character.
        if (quote == '"' && value[i] == '\\' && i + 2 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

std::map<std::string, std::string> read_os_release()
{
    std::map<std::string, std::string> fields;
    std::ifstream file(source_path("etc/os-release"));
    std::string line;
    while (std::getline(file, line)) {
        const size_t equals = line.find('=');
        // Blank lines, comments and lines without '=' are skipped. A later line with the same key
        // overwrites the earlier one.
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        fields[line.substr(0, equals)] = unquote(line.substr(equals + 1));
    }
    return fields;
}

std::optional<std::string> read_cpu_model()
{
    std::ifstream file(source_path("proc/cpuinfo"));
    std::string line;
    while (std::getline(file, line)) {
        const size_t colon = line.find(':');
        // Only the first line that starts with "model name" counts. A line with nothing after its
        // colon gives an empty string, not nullopt.
        if (colon == std::string::npos || line.compare(0, 10, "model name") != 0)
            continue;
        const size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return std::nullopt;
}

std::wstring lower(std::wstring text)
{
    to_lower(text);
    return text;
}

} // namespace

std::string source_path(std::string_view relative)
{
    std::lock_guard<std::mutex> lock(root_mutex);
    std::string path = root_folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path.append(relative);
}

void set_root(const std::string& root)
{
    std::lock_guard<std::mutex> lock(root_mutex);
    root_folder = root;
}

namespace {

constexpr const wchar_t* current_version_key = L"hkey_local_machine\\software\\microsoft\\windows nt\\currentversion";
constexpr const wchar_t* processor_key = L"hkey_local_machine\\hardware\\description\\system\\centralprocessor\\0";

// A key above one of the answered keys exists, without values.
bool is_ancestor_key(const std::wstring& key)
{
    for (const std::wstring known : {current_version_key, processor_key}) {
        // The prefix must end at a backslash, so "hkey_local_machine\soft" is no ancestor while
        // "hkey_local_machine\software" is. A known key is never its own ancestor because of the
        // size test.
        if (known.size() > key.size() && known.compare(0, key.size(), key) == 0 && known[key.size()] == L'\\')
            return true;
    }
    return false;
}

} // namespace

std::optional<key_values> read_key(const std::wstring& path)
{
    const std::wstring key = lower(path);
    if (key == current_version_key) {
        // This key is always found, even when os-release cannot be read; it then has no values.
        const auto fields = read_os_release();
        key_values values;
        if (auto name = fields.find("PRETTY_NAME"); name != fields.end())
            values[L"productname"] = utf8_to_wide_lossy(name->second);
        else if (auto plain = fields.find("NAME"); plain != fields.end())
            values[L"productname"] = utf8_to_wide_lossy(plain->second);
        if (auto release = fields.find("VERSION_ID"); release != fields.end())
            values[L"releaseid"] = utf8_to_wide_lossy(release->second);
        return values;
    }
    if (key == processor_key) {
        const auto model = read_cpu_model();
        // Unlike CurrentVersion, the processor key counts as missing when cpuinfo has no model
        // name line.
        if (!model)
            return std::nullopt;
        return key_values{{L"processornamestring", utf8_to_wide_lossy(*model)}};
    }
    if (is_ancestor_key(key))
        return key_values{};
    return std::nullopt;
}

} // namespace winreg::platform
