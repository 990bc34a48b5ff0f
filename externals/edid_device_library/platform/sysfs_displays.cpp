/*
 * Reads graphics adapters and kernel display connectors from a sysfs-style tree below `root`, so
 * tests can point it at a fixture tree. readSysfsDisplays first collects the PCI devices whose
 * class is display controller, filling their ids from hex attribute files and a description from
 * the driver's information file or from the ids. It then walks the DRM entries named
 * card<N>-<connector>, reading each one's status and EDID. It ties each connector to an adapter by
 * resolving its card's device link to a PCI slot name, and does so only when that slot is among
 * the adapters already read, so adapters must be read first. Both lists are sorted by name.
 */
#include "sysfs_displays.h"

#include "number_text.h"
#include "process/support/text_encoding.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace edid::platform {
namespace fs = std::filesystem;
namespace {

// Cap on the bytes read from an edid file: 32768 is 256 blocks of 128 bytes, and reading stops
// there even when the file is longer.
constexpr uintmax_t maximumEdidSize = 32768;
// PCI base class for display controllers, compared with the top byte of the 24-bit class code, so
// "0x030000" >> 16 gives 3.
constexpr uint32_t displayControllerClass = 0x03;

// The first line without trailing CR, spaces or tabs; a missing or unreadable file gives an empty
// string because getline fails and leaves `line` empty.
std::string firstLine(const fs::path& file)
{
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// A sysfs number such as "0x10de"; 0 when unreadable.
uint32_t hexAttribute(const fs::path& file)
{
    std::string text = firstLine(file);
    // Strips the prefix only when digits follow it, so "0x10de" becomes "10de" and parses as
    // 0x10de; a missing or unparsable file gives 0 through value_or.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    return parseHexDigits(text, 8).value_or(0);
}

std::vector<uint8_t> binaryAttribute(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::vector<uint8_t> bytes;
    char byte;
    // Byte by byte up to maximumEdidSize; a missing file gives an empty vector, which identityOf
    // in wayland_ties.cpp treats as no EDID.
    while (bytes.size() < maximumEdidSize && stream.get(byte))
        bytes.push_back(uint8_t(byte));
    return bytes;
}

// The "Model:" line of NVIDIA's driver, else the PCI ids.
std::wstring adapterDescription(const fs::path& root, const std::string& slot, const Adapter& adapter)
{
    // When this file does not exist, the loop below never runs and the description falls back to
    // the PCI ids.
    std::ifstream information(root / "proc/driver/nvidia/gpus" / slot / "information");
    std::string line;
    while (std::getline(information, line)) {
        if (line.rfind("Model:", 0) != 0)
            continue;
        // Skips the blanks after the six characters of "Model:"; a Model line with nothing after
        // them is passed over and the search goes on with the next line.
        const size_t start = line.find_first_not_of(" \t", 6);
        if (start != std::string::npos)
            return utf8_to_wide_lossy(line.substr(start));
    }
    wchar_t text[40];
    // For example, vendor 0x10de and device 0x2204 give "Display adapter 10DE:2204"; even two
    // 8-digit ids (33 characters) fit the 40-character buffer.
    std::swprintf(text, 40, L"Display adapter %04X:%04X", adapter.vendorId, adapter.deviceId);
    return text;
}

std::vector<Adapter> readAdapters(const fs::path& root)
{
    std::vector<Adapter> adapters;
    std::error_code error;
    // The error_code overload turns a missing directory into an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "sys/bus/pci/devices", error)) {
        const fs::path& device = entry.path();
        // A network card (0x020000 >> 16 = 2) is skipped, and so is a device whose class file
        // cannot be read, since that reads as 0.
        if ((hexAttribute(device / "class") >> 16) != displayControllerClass)
            continue;
        const std::string slot = device.filename().string();
        Adapter adapter;
        // The slot, such as "0000:01:00.0", becomes the adapter's name; readConnectors ties
        // connectors to adapters by comparing with this name.
        adapter.name = utf8_to_wide_lossy(slot);
        adapter.vendorId = hexAttribute(device / "vendor");
        adapter.deviceId = hexAttribute(device / "device");
        // Subsystem device in the high 16 bits and subsystem vendor in the low 16: device 0x1467
        // with vendor 0x1043 gives 0x14671043.
        adapter.subsystemId = (hexAttribute(device / "subsystem_device") << 16) | hexAttribute(device / "subsystem_vendor");
        adapter.revision = hexAttribute(device / "revision");
        adapter.dedicatedVideoMemory =
            uint64_t(parseWholeNumber(firstLine(device / "mem_info_vram_total"), 0, INT64_MAX).value_or(0));
        adapter.description = adapterDescription(root, slot, adapter);
        pciSlotLuid(slot, adapter.luidLowPart, adapter.luidHighPart);
        adapters.push_back(std::move(adapter));
    }
    // Sorting by slot name makes the order independent of the order in which the directory is
    // listed.
    std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.name < b.name; });
    return adapters;
}

// "card0-HDMI-A-1" -> "card0"; empty for a name that is no connector.
std::string cardOf(const std::string& name)
{
    const size_t dash = name.find('-');
    // Rejects names without the "card" prefix, without a dash, with no digits before the dash
    // ("card-x"), or with non-digits there; "card0" and "renderD128" give empty.
    if (name.rfind("card", 0) != 0 || dash == std::string::npos || dash == 4 ||
        !std::all_of(name.begin() + 4, name.begin() + long(dash), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return name.substr(0, dash);
}

std::vector<SysfsConnector> readConnectors(const fs::path& root, const std::vector<Adapter>& adapters)
{
    std::vector<SysfsConnector> connectors;
    const fs::path drm = root / "sys/class/drm";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(drm, error)) {
        const std::string name = entry.path().filename().string();
        const std::string card = cardOf(name);
        if (card.empty())
            continue;
        SysfsConnector connector;
        connector.name = utf8_to_wide_lossy(name);
        // The connector type comes from the text after "card0-", such as "HDMI-A-1".
        connector.connector = connectorFromName(name.substr(card.size() + 1));
        // Only the exact status "connected" counts; "disconnected" or a missing file gives false.
        connector.connected = firstLine(entry.path() / "status") == "connected";
        connector.edid = binaryAttribute(entry.path() / "edid");
        std::error_code linkError;
        // card<N>/device links to the PCI device folder, so its canonical filename is the slot,
        // such as "0000:01:00.0"; if the link cannot be resolved, linkError is set and the adapter
        // stays empty.
        const std::wstring slot = utf8_to_wide_lossy(fs::canonical(drm / card / "device", linkError).filename().string());
        if (!linkError && std::any_of(adapters.begin(), adapters.end(), [&](const Adapter& a) { return a.name == slot; }))
            connector.adapter = slot;
        connectors.push_back(std::move(connector));
    }
    std::sort(connectors.begin(), connectors.end(),
              [](const SysfsConnector& a, const SysfsConnector& b) { return a.name < b.name; });
    return connectors;
}

} // namespace

SysfsDisplays readSysfsDisplays(const fs::path& root)
{
    SysfsDisplays displays;
    displays.adapters = readAdapters(root);
    // Connectors are read after adapters because they are only tied to slots that are already
    // listed.
    displays.connectors = readConnectors(root, displays.adapters);
    return displays;
}

bool pciSlotLuid(std::string_view slot, uint32_t& lowPart, int32_t& highPart)
{
    const size_t first = slot.find(':');
    const size_t second = slot.find(':', first == std::string_view::npos ? first : first + 1);
    const size_t dot = slot.find('.');
    // The slot needs two colons followed by a dot: in "0000:01:00.0", first is 4, second is 7 and
    // dot is 10.
    if (first == std::string_view::npos || second == std::string_view::npos || dot == std::string_view::npos ||
        dot < second)
        return false;
    const auto domain = parseHexDigits(slot.substr(0, first), 8);
    const auto bus = parseHexDigits(slot.substr(first + 1, second - first - 1), 2);
    const auto device = parseHexDigits(slot.substr(second + 1, dot - second - 1), 2);
    const auto function = parseHexDigits(slot.substr(dot + 1), 1);
    // The device must fit 5 bits and the function 3 bits, so neither field spills into the next
    // one in the low part.
    if (!domain || !bus || !device || !function || *device > 0x1F || *function > 7)
        return false;
    // "0000:01:00.0" gives 0x10000 | 0x100 = 0x10100 with high part 0; the 0x10000 bit keeps the
    // low part non-zero even for slot 00:00.0.
    lowPart = 0x10000 | (*bus << 8) | (*device << 3) | *function;
    highPart = int32_t(*domain);
    return true;
}

std::wstring commonConnectorName(std::wstring_view name)
{
    std::wstring text(name);
    const std::string narrow = wide_to_utf8(name);
    const std::string card = cardOf(narrow);
    // Drops "card0-" only from names that cardOf accepts; other names keep their text.
    if (!card.empty())
        text.erase(0, card.size() + 1);
    // Prefix rewrites only: "HDMI-A-1" becomes "HDMI-1" and "DisplayPort-0" becomes "DP-0"; once
    // one rewrite has matched, the other prefix no longer matches.
    for (const auto& [from, to] : {std::pair<std::wstring, std::wstring>{L"HDMI-A-", L"HDMI-"}, {L"DisplayPort-", L"DP-"}}) {
        if (text.rfind(from, 0) == 0)
            text.replace(0, from.size(), to);
    }
    return text;
}

} // namespace edid::platform
