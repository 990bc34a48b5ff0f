/*
 * Turns the adapters a GraphicsAdapterSource reports into GraphicsAdapter entries, numbers entries
 * that share a description, names three PCI vendors and builds driver version text.
 * enumerateGraphicsAdapters opens the source once into the caller's module and reuses it
 * afterwards, while the three-argument gpuDriverVersion opens a fresh source for each query. Every
 * version string here goes through versionText, which joins numeric parts with dots. Each public
 * entry that touches a source catches its exceptions and answers false or the empty version
 * instead.
 */
#include "graphics_adapter.h"

#include <exception>
#include <map>

namespace {

constexpr uint32_t vendorAmd = 0x1002;
constexpr uint32_t vendorNvidia = 0x10DE;
constexpr uint32_t vendorIntel = 0x8086;
constexpr uint32_t vendorNone = 1;
constexpr uint64_t sharedMemoryBelow = 0x40000000; // 1 GiB

// Joins the parts with dots and no leading dot: {472, 14} gives "472.14", and an empty list gives
// the empty text.
std::string versionText(const std::vector<uint32_t>& parts)
{
    std::string text;
    for (uint32_t part : parts)
        text += (text.empty() ? "" : ".") + std::to_string(part);
    return text;
}

GraphicsAdapter entryOf(const edid::platform::Adapter& adapter)
{
    GraphicsAdapter entry;
    entry.description = adapter.description;
    entry.deviceId = adapter.deviceId;
    entry.vendorId = adapter.vendorId;
    entry.dedicatedVideoMemory = adapter.dedicatedVideoMemory;
    entry.pciId = edid::platform::pciIdText(adapter);
    entry.luidLowPart = adapter.luidLowPart;
    entry.luidHighPart = adapter.luidHighPart;
    // Either condition makes the adapter shared, so one that reports 0 bytes of dedicated memory
    // is always marked shared.
    entry.sharedMemory = adapter.dedicatedVideoMemory < sharedMemoryBelow || adapter.sharedMemory;
    return entry;
}

} // namespace

bool enumerateGraphicsAdapters(GraphicsAdapterModule& module, std::vector<GraphicsAdapter>& adapters)
{
    // A nullopt from adapters() is handled like a thrown exception: false, with the caller's list
    // untouched.
    std::optional<std::vector<edid::platform::Adapter>> found;
    try {
        // The source is opened only while module is empty, so later calls reuse it. If opening
        // throws, module stays empty and the next call tries again.
        if (!module)
            module = openGraphicsAdapterSource();
        found = module->adapters();
    } catch (const std::exception&) {
        return false;
    }
    if (!found)
        return false;
    // The list is cleared only after a successful read, so a failed call leaves the previous
    // contents in place.
    adapters.clear();
    adapters.reserve(8);
    // The kernel's list has no software adapters (they have no PCI device),
    // and its adapters may report no memory size: only vendor id 1 is skipped.
    for (const edid::platform::Adapter& adapter : *found) {
        if (adapter.vendorId != vendorNone)
            adapters.push_back(entryOf(adapter));
    }
    // Numbering runs after the filter, so skipped adapters never take part in the count.
    numberEqualDescriptions(adapters);
    return true;
}

void numberEqualDescriptions(std::vector<GraphicsAdapter>& adapters)
{
    // This takes two passes: the first counts each description, and the second gives an index only
    // to descriptions counted more than once. For descriptions A, B, A the indices are 1, 0, 2.
    std::map<std::wstring, int> count;
    for (const GraphicsAdapter& adapter : adapters)
        ++count[adapter.description];
    std::map<std::wstring, uint8_t> next;
    for (GraphicsAdapter& adapter : adapters)
        adapter.index = count[adapter.description] > 1 ? ++next[adapter.description] : 0;
}

void gpuVendorName(uint32_t vendorId, std::string& name)
{
    switch (vendorId) {
    case vendorAmd:
        name = "AMD";
        break;
    case vendorNvidia:
        name = "NVIDIA";
        break;
    case vendorIntel:
        name = "Intel";
        break;
    default:
        break;
    }
}

std::string& gpuDriverVersion(uint32_t vendorId, uint32_t deviceId, std::string& version)
{
    try {
        // A throw while opening the source is caught here; the overload below only catches throws
        // from the queries.
        return gpuDriverVersion(*openGraphicsAdapterSource(), vendorId, deviceId, version);
    } catch (const std::exception&) {
        version.clear();
        return version;
    }
}

std::string& gpuDriverVersion(const GraphicsAdapterSource& source, uint32_t vendorId, uint32_t deviceId,
                              std::string& version)
{
    // The text is cleared first, so a search that finds nothing returns the empty text rather than
    // the caller's old text.
    version.clear();
    // Nobody who asks can do more with a failed search than show no version.
    try {
        // NVIDIA adapters try the NVIDIA query first and fall back to DRM when it answers nothing;
        // every other vendor uses DRM alone.
        if (vendorId == vendorNvidia) {
            if (const auto nvidia = source.nvidiaDriverVersion())
                version = versionText(*nvidia);
        }
        if (version.empty()) {
            if (const auto drm = source.drmDriverVersion(vendorId, deviceId))
                version = versionText(*drm);
        }
    } catch (const std::exception&) {
        version.clear();
    }
    return version;
}

std::string nvidiaDriverVersionText(uint32_t version)
{
    // 47214 splits into 472 and 14. The remainder is not zero-padded, so 47205 gives "472.5".
    return versionText({version / 100, version % 100});
}

std::string fourPartDriverVersionText(uint64_t version)
{
    return versionText({uint32_t(version >> 48) & 0xFFFF, uint32_t(version >> 32) & 0xFFFF,
                        uint32_t(version >> 16) & 0xFFFF, uint32_t(version) & 0xFFFF});
}
