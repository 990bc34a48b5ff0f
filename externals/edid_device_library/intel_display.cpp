#include "intel_display.h"

#include "platform/clock.h"

#include <algorithm>

using namespace edid::platform;

namespace {

constexpr size_t listHeaderWords = 4;
constexpr size_t listRequestMode = 1;
constexpr size_t listToken = 2;
constexpr size_t listCount = 3;
constexpr uint32_t sizeRequest = 1;
constexpr uint32_t fullRequest = 0;
// Larger lists than this are no answer of a real driver.
constexpr uint64_t maximumListBytes = 1 << 20;

constexpr size_t entryDisplayId = 0;
constexpr size_t entryWidth = 1;
constexpr size_t entryHeight = 2;
constexpr size_t entryLeft = 8;
constexpr size_t entryTop = 10;
constexpr size_t entryPlacementEnd = 12;

constexpr size_t colorWords = 20;
constexpr size_t colorDisplayId = 7;
constexpr size_t colorValue = 16;
constexpr uint32_t requiredColorSetting = 2;

constexpr std::chrono::milliseconds slowQuery{1000};

bool succeeded(int32_t result, uint32_t error)
{
    return result >= 0 && error == 0;
}

// The list's size in bytes for `count` entries: a header and one entry, then
// each further entry.
uint64_t listBytes(uint64_t count)
{
    return listHeaderWords * 4 + sizeof(IntelDisplayEntry) + (count - 1) * sizeof(IntelDisplayEntry);
}

bool readList(IntelState& intel, std::vector<uint32_t>& list)
{
    uint32_t error = 0;
    return succeeded(intel.interface->getData(IntelBlock::displayList, list, error), error);
}

bool matches(const uint32_t* entry, const DetectedDevice& device)
{
    const bool placed = std::any_of(entry + entryLeft, entry + entryPlacementEnd, [](uint32_t w) { return w != 0; });
    return placed && entry[entryLeft] == uint32_t(device.info.x) && entry[entryTop] == uint32_t(device.info.y) &&
           entry[entryWidth] == device.info.width && entry[entryHeight] == device.info.height;
}

int32_t queryOrSet(IntelState& intel, DetectedDevice& device, bool query)
{
    int32_t result = 0;
    IntelOpen(intel);
    IntelDisplayEntry entry{};
    int32_t value = 0;
    if (IntelFindDisplay(intel, device, entry) && IntelColorSetting(intel, entry[entryDisplayId], value, !query))
        result = value == int32_t(requiredColorSetting) ? 2 : 1;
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
    std::vector<uint32_t> sizeAnswer(listBytes(1) / 4, 0);
    sizeAnswer[listRequestMode] = sizeRequest;
    if (!readList(intel, sizeAnswer) || sizeAnswer.size() < listHeaderWords || sizeAnswer[listCount] == 0 ||
        listBytes(sizeAnswer[listCount]) > maximumListBytes)
        return false;

    std::vector<uint32_t> list(listBytes(sizeAnswer[listCount]) / 4, 0);
    list[listRequestMode] = fullRequest;
    list[listToken] = sizeAnswer[listToken];
    if (!readList(intel, list) || list.size() < listHeaderWords)
        return false;
    const size_t room = (list.size() - listHeaderWords) / entry.size();
    const size_t count = std::min<size_t>(list[listCount], room);
    for (size_t e = 0; e < count; ++e) {
        const uint32_t* found = list.data() + listHeaderWords + e * entry.size();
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
    std::vector<uint32_t> record(colorWords, 0);
    record[colorDisplayId] = displayId;
    uint32_t error = 0;
    if (!succeeded(intel.interface->getData(IntelBlock::colorSetting, record, error), error) ||
        record.size() < colorWords)
        return false;
    value = int32_t(record[colorValue]);
    if (!set)
        return true;
    record[colorValue] = requiredColorSetting;
    if (!succeeded(intel.interface->setData(IntelBlock::colorSetting, record, error), error) ||
        record.size() < colorWords)
        return false;
    value = int32_t(record[colorValue]);
    return true;
}

int32_t DeviceColorFormatIntel(DetectedDevice* device, bool query)
{
    if (!device)
        return 0;
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->intelMutex);
    IntelState& intel = session->intel;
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
    IntelOpen(session->intel);
    IntelFindDisplay(session->intel, *device, entry);
    IntelClose(session->intel);
    return false;
}
