/*
 * Talks to the Intel driver through the vendor session's interface, which is opened and closed
 * around each use. IntelFindDisplay reads the display list in two calls: a size request, then the
 * full list carrying the first answer's token. It picks the entry whose placement equals the
 * device's desktop rectangle. IntelColorSetting reads, and optionally writes, that display's
 * colour setting. DeviceColorFormatIntel chains these under the session's Intel mutex and caches
 * slow query answers per monitor; any set clears that cache.
 */
#include "intel_display.h"

#include "platform/clock.h"

#include <algorithm>

using namespace edid::platform;

namespace {

// Larger lists than this are no answer of a real driver.
constexpr uint64_t maximumListBytes = 1 << 20;
constexpr uint32_t requiredColorSetting = 2;

constexpr std::chrono::milliseconds slowQuery{1000};

bool succeeded(int32_t result, uint32_t error)
{
    return result >= 0 && error == 0;
}

// The list's size in bytes with room for `count` entries.
uint64_t listBytes(uint64_t count)
{
    return (intelListHeaderWords + count * intelEntryWords) * sizeof(uint32_t);
}

bool readList(IntelState& intel, std::vector<uint32_t>& list)
{
    uint32_t error = 0;
    return succeeded(intel.interface->getData(IntelBlock::displayList, list, error), error);
}

bool matches(const uint32_t* entry, const DetectedDevice& device)
{
    // An entry whose placement words are all zero counts as not placed and never matches.
    const bool placed = std::any_of(entry + intelEntryLeft, entry + intelEntryPlacementEnd, [](uint32_t w) { return w != 0; });
    return placed && entry[intelEntryLeft] == uint32_t(device.info.x) && entry[intelEntryTop] == uint32_t(device.info.y) &&
           entry[intelEntryWidth] == device.info.width && entry[intelEntryHeight] == device.info.height;
}

int32_t queryOrSet(IntelState& intel, DetectedDevice& device, bool query)
{
    int32_t result = 0;
    IntelOpen(intel);
    IntelDisplayEntry entry{};
    int32_t value = 0;
    if (IntelFindDisplay(intel, device, entry) && IntelColorSetting(intel, entry[intelEntryDisplayId], value, !query))
        result = value == int32_t(requiredColorSetting) ? 2 : 1;
    // The session is closed on every path, because IntelOpen may have initialised COM even when no
    // interface was created.
    IntelClose(intel);
    return result;
}

} // namespace

int32_t IntelOpen(IntelState& intel)
{
    const int32_t initialised = intel.driver->comInitialize();
    if (initialised < 0)
        return initialised;
    intel.comInitialized = true;
    intel.interface.reset();
    int32_t result = comOk;
    intel.interface = intel.driver->intelCreate(result);
    return intel.interface ? comOk : result;
}

void IntelClose(IntelState& intel)
{
    intel.interface.reset();
    if (intel.comInitialized)
        intel.driver->comUninitialize();
    intel.comInitialized = false;
}

bool IntelFindDisplay(IntelState& intel, const DetectedDevice& device, IntelDisplayEntry& entry)
{
    if (!intel.interface)
        return false;
    // The first request has room for one entry. Its answer's count sizes the second buffer, capped
    // at maximumListBytes.
    std::vector<uint32_t> sizeAnswer(listBytes(1) / sizeof(uint32_t), 0);
    sizeAnswer[intelListRequest] = intelSizeRequest;
    if (!readList(intel, sizeAnswer) || sizeAnswer.size() < intelListHeaderWords || sizeAnswer[intelListCount] == 0 ||
        listBytes(sizeAnswer[intelListCount]) > maximumListBytes)
        return false;

    std::vector<uint32_t> list(listBytes(sizeAnswer[intelListCount]) / sizeof(uint32_t), 0);
    list[intelListRequest] = intelFullRequest;
    list[intelListToken] = sizeAnswer[intelListToken];
    if (!readList(intel, list) || list.size() < intelListHeaderWords)
        return false;
    // The reported count is capped by the entries that fit in the returned list.
    const size_t room = (list.size() - intelListHeaderWords) / entry.size();
    const size_t count = std::min<size_t>(list[intelListCount], room);
    for (size_t e = 0; e < count; ++e) {
        const uint32_t* found = list.data() + intelListHeaderWords + e * entry.size();
        if (matches(found, device)) {
            std::copy(found, found + entry.size(), entry.begin());
            return true;
        }
    }
    return false;
}

bool IntelColorSetting(IntelState& intel, uint32_t displayId, int32_t& value, bool set)
{
    if (!intel.interface)
        return false;
    std::vector<uint32_t> record(intelColorWords, 0);
    record[intelColorDisplayId] = displayId;
    uint32_t error = 0;
    // The record's size is checked again after the call, before record[intelColorValue] is read.
    if (!succeeded(intel.interface->getData(IntelBlock::colorSetting, record, error), error) ||
        record.size() < intelColorWords)
        return false;
    value = int32_t(record[intelColorValue]);
    if (!set)
        return true;
    record[intelColorValue] = requiredColorSetting;
    if (!succeeded(intel.interface->setData(IntelBlock::colorSetting, record, error), error) ||
        record.size() < intelColorWords)
        return false;
    value = int32_t(record[intelColorValue]);
    return true;
}

int32_t DeviceColorFormatIntel(DetectedDevice* device, bool query)
{
    if (!device)
        return 0;
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->intelMutex);
    IntelState& intel = session->intel;
    // Sets, and monitors without a devUid, are never served from the cache or stored in it.
    const bool cacheable = query && !device->devUid.empty();
    if (cacheable) {
        const auto cached = intel.colorCache.find(device->devUid);
        if (cached != intel.colorCache.end())
            return cached->second;
    }
    const std::shared_ptr<Clock> clock = activeClock();
    const auto start = clock->now();
    const int32_t result = queryOrSet(intel, *device, query);
    if (!query)
        intel.colorCache.clear();
    else if (cacheable && clock->now() - start > slowQuery)
        intel.colorCache[device->devUid] = result;
    return result;
}

bool DeviceSetCustomResolutionIntel(DetectedDevice* device, int32_t, int32_t)
{
    if (!device)
        return false;
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->intelMutex);
    IntelDisplayEntry entry{};
    // The display is looked up, but no timing is written; the result is false whatever the lookup
    // finds.
    IntelOpen(session->intel);
    IntelFindDisplay(session->intel, *device, entry);
    IntelClose(session->intel);
    return false;
}
