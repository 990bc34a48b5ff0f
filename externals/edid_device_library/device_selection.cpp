// Choosing a device by a text query such as "name:tarvo;serial:1234;index:0".

#include "device_detection.h"
#include "process/support/log.h"
#include "process/support/query_items.h"

#include <optional>

namespace {

struct Criteria {
    std::optional<std::wstring> name; // lower-cased
    int32_t serial = 0;               // 0: any
    int32_t index = -1;               // below 0: none
};

Criteria criteriaOf(const wchar_t* query)
{
    // read_query_criteria fills the name plus the serial and index items, defaulting to 0 and -1
    // when the query leaves them out. Those defaults are exactly what Criteria reads as any serial
    // and no index.
    const query_criteria read = read_query_criteria(query, L"Try to select device...", {L"serial", 0}, {L"index", -1});
    return {read.name, read.first, read.second};
}

bool meets(const Criteria& criteria, const DetectedDevice& device)
{
    // The query serial is cast to unsigned before comparing. A serial of -1 therefore matches only
    // a device whose serial is 0xFFFFFFFF.
    return name_matches(criteria.name, device.displayName) &&
           (criteria.serial == 0 || uint32_t(criteria.serial) == device.info.serial);
}

} // namespace

DeviceInfo* DeviceDetectionSelectDevice(DeviceDetectionHandle* handle, const wchar_t* query)
{
    if (!handle || !query || !*query)
        return nullptr;
    const Criteria criteria = criteriaOf(query);
    // A query that yields no criterion at all selects nothing, rather than the first device.
    if (!criteria.name && criteria.serial == 0 && criteria.index < 0)
        return nullptr;

    const int32_t count = DeviceDetectionGetDeviceCount(handle);
    int32_t counter = -1;
    for (int32_t i = 0; i < count; ++i) {
        DetectedDevice* device = DeviceDetectionGetDevice(handle, i);
        if (!meets(criteria, *device))
            continue;
        // With an index, only matching devices that have a model are counted, from 0. If the
        // matches are A (no model), B and C, index 1 picks C.
        if (criteria.index >= 0 && (device->info.model == DeviceModelNone || ++counter != criteria.index))
            continue;
        log_entry(log_level::information).append(L"Device found: \"").append(device->displayName).append(L"\".");
        return &device->info;
    }
    log_entry(log_level::information).append(L"No device found matching all critera.");
    return nullptr;
}
