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
    const query_items items(query);
    return {items.lower_cased(L"name"), items.number(L"serial", 0), items.number(L"index", -1)};
}

bool meets(const Criteria& criteria, const DetectedDevice& device)
{
    return name_matches(criteria.name, device.displayName) &&
           (criteria.serial == 0 || uint32_t(criteria.serial) == device.info.serial);
}

} // namespace

DeviceInfo* DeviceDetectionSelectDevice(DeviceDetectionHandle* handle, const wchar_t* query)
{
    if (!handle || !query || !*query)
        return nullptr;
    const Criteria criteria = criteriaOf(query);
    log_entry(log_level::information)
        .append(L"Try to select device...  name:")
        .append(criteria.name ? *criteria.name : std::wstring(L"<None>"))
        .append(L"  serial:")
        .append(criteria.serial)
        .append(L"  index:")
        .append(criteria.index);
    if (!criteria.name && criteria.serial == 0 && criteria.index < 0)
        return nullptr;

    const int32_t count = DeviceDetectionGetDeviceCount(handle);
    int32_t counter = -1;
    for (int32_t i = 0; i < count; ++i) {
        DetectedDevice* device = DeviceDetectionGetDevice(handle, i);
        if (!meets(criteria, *device))
            continue;
        if (criteria.index >= 0 && (device->info.model == DeviceModelNone || ++counter != criteria.index))
            continue;
        log_entry(log_level::information).append(L"Device found: \"").append(device->displayName).append(L"\".");
        return &device->info;
    }
    log_entry(log_level::information).append(L"No device found matching all critera.");
    return nullptr;
}
