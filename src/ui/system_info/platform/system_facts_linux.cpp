// The report's machine facts from the kernel's files: proc/sys/kernel for
// the system, sys/devices/system/cpu for the processor topology,
// proc/meminfo for the memory and proc/self/exe for the program, all below
// the virtual registry's root.

#include "system_facts.h"

#include "update/platform/virtual_registry.h"
#include "process/support/text_encoding.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Gives nullopt when the file cannot be opened or is empty; getline leaves the newline out of the
// returned text.
std::optional<std::string> firstLine(std::string_view relative)
{
    std::ifstream file(winreg::platform::source_path(relative));
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    return line;
}

// Reads the whole number at the start of `text` and drops it; nullopt without
// digits or beyond the type's range.
template <typename Number>
std::optional<Number> takeNumber(std::string_view& text)
{
    Number value{};
    // from_chars accepts no leading spaces or '+', and a '-' fails for the unsigned types. Such
    // text yields nullopt and leaves `text` untouched.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    text.remove_prefix(size_t(end - text.data()));
    return value;
}

bool takeChar(std::string_view& text, char wanted)
{
    if (text.empty() || text.front() != wanted)
        return false;
    text.remove_prefix(1);
    return true;
}

// "6.1.0-18-amd64": major.minor[.build], then a revision after '-' or '.'
// when digits follow it.
std::optional<OsVersion> parseKernelRelease(std::string_view text)
{
    // Tracing "6.1.0-18-amd64": 6 and '.', then 1; then '.' and 0 as build; then '-' and 18 as
    // revision. "-amd64" is left unread.
    OsVersion version;
    const auto major = takeNumber<uint32_t>(text);
    if (!major || !takeChar(text, '.'))
        return std::nullopt;
    const auto minor = takeNumber<uint32_t>(text);
    if (!minor)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    if (takeChar(text, '.')) {
        const auto build = takeNumber<uint32_t>(text);
        if (!build)
            return std::nullopt;
        version.build = *build;
    }
    // The separator is consumed even when no digit follows, as in "6.1-rc3", which keeps revision
    // 0. The rest of the text is ignored either way.
    if ((takeChar(text, '-') || takeChar(text, '.')) && !text.empty() && text.front() >= '0' && text.front() <= '9') {
        const auto revision = takeNumber<uint32_t>(text);
        if (!revision)
            return std::nullopt;
        version.revision = *revision;
    }
    return version;
}

std::optional<int64_t> readTopologyId(const fs::path& file)
{
    std::ifstream stream(file);
    std::string line;
    if (!std::getline(stream, line))
        return std::nullopt;
    std::string_view text = line;
    const auto value = takeNumber<int64_t>(text);
    // The whole first line must be the number: "3" passes, while "3 x" or an empty file gives
    // nullopt.
    if (!value || !text.empty())
        return std::nullopt;
    return value;
}

bool isCpuFolderName(const std::string& name)
{
    // Accepts "cpu0" or "cpu12" but not "cpu", "cpufreq" or "cpuidle".
    return name.size() > 3 && name.compare(0, 3, "cpu") == 0 &&
           name.find_first_not_of("0123456789", 3) == std::string::npos;
}

// "MemTotal:       16314736 kB" -> bytes.
std::optional<uint64_t> meminfoBytes(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    const auto kilobytes = takeNumber<uint64_t>(text);
    // The unit must be exactly " kB" with nothing after it. Counts above max/1024 are refused, so
    // the multiplication cannot wrap. "16314736 kB" gives 16706289664 bytes.
    if (!kilobytes || text != " kB" || *kilobytes > std::numeric_limits<uint64_t>::max() / 1024)
        return std::nullopt;
    return *kilobytes * 1024;
}

} // namespace

std::string osFamily()
{
    return firstLine("proc/sys/kernel/ostype").value_or(std::string());
}

OsVersion osVersion()
{
    const auto release = firstLine("proc/sys/kernel/osrelease");
    if (!release)
        return {};
    return parseKernelRelease(*release).value_or(OsVersion{});
}

// Every online processor has a topology folder; its distinct package and
// core pairs are the cores.
CpuCounts cpuCounts()
{
    const fs::path cpus = winreg::platform::source_path("sys/devices/system/cpu");
    // A core is keyed by its package and core id together, so equal core ids in different packages
    // count separately. Two packages of four cores with two threads each give 16 logical
    // processors, 8 cores and 2 packages.
    std::set<int64_t> packages;
    std::set<std::pair<int64_t, int64_t>> cores;
    uint32_t logical = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(cpus, error)) {
        if (!isCpuFolderName(entry.path().filename().string()))
            continue;
        const fs::path topology = entry.path() / "topology";
        if (!fs::is_directory(topology, error))
            continue;
        const auto package = readTopologyId(topology / "physical_package_id");
        const auto core = readTopologyId(topology / "core_id");
        // One unreadable id makes the whole count all zeros rather than a partial result.
        if (!package || !core)
            return {};
        packages.insert(*package);
        cores.emplace(*package, *core);
        ++logical;
    }
    // A failure left in `error`, such as an unlistable cpu folder, also gives all zeros.
    if (error)
        return {};
    return CpuCounts{logical, uint32_t(cores.size()), uint32_t(packages.size())};
}

// MemAvailable, else what older kernels leave free: MemFree, Buffers and Cached.
MemoryStatus memoryStatus()
{
    std::ifstream file(winreg::platform::source_path("proc/meminfo"));
    std::optional<uint64_t> total, available, free, buffers, cached;
    const std::pair<const char*, std::optional<uint64_t>*> fields[] = {
        {"MemTotal", &total}, {"MemAvailable", &available}, {"MemFree", &free}, {"Buffers", &buffers},
        {"Cached", &cached}};
    std::string line;
    while (std::getline(file, line)) {
        // Lines without a colon are skipped. The compare covers exactly the text before the colon,
        // so only an identically named field matches: "SwapCached" is not taken for "Cached".
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        for (const auto& [name, value] : fields) {
            if (line.compare(0, colon, name) != 0)
                continue;
            *value = meminfoBytes(std::string_view(line).substr(colon + 1));
            if (!*value)
                return {};
        }
    }
    // For example, MemFree 1000 kB, Buffers 200 kB and Cached 300 kB give 1500 kB (1536000 bytes)
    // available.
    if (!available && free && buffers && cached)
        available = *free + *buffers + *cached;
    // Without MemTotal, or without an available figure from either source, the status is all
    // zeros.
    if (!total || !available)
        return {};
    return MemoryStatus{*total, *available};
}

std::wstring executablePath()
{
    std::error_code error;
    // The link's target is the running program. A read failure gives empty text; otherwise the
    // UTF-8 path is widened with lossy conversion.
    const fs::path target = fs::read_symlink(winreg::platform::source_path("proc/self/exe"), error);
    return error ? std::wstring() : utf8_to_wide_lossy(target.string());
}
