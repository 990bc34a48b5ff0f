// Choosing a device by a text query such as "name:tarvo;serial:1234;index:0".

#include "device_detection.h"
#include "log.h"
#include "utilities.h"

#include <map>
#include <optional>

namespace {

struct Criteria {
    std::optional<std::wstring> name; // lower-cased
    int32_t serial = 0;               // 0: any
    int32_t index = -1;               // below 0: none
};

Criteria criteriaOf(const wchar_t* query)
{
    std::map<std::wstring, std::wstring> pairs;
    parse_key_value_list(query, L';', L':', pairs, L" \t\n\r\f\v");
    Criteria criteria;
    if (const auto name = pairs.find(L"name"); name != pairs.end()) {
        criteria.name = name->second;
        to_lower(*criteria.name);
    }
    if (const auto serial = pairs.find(L"serial"); serial != pairs.end())
        criteria.serial = decimal_value(serial->second.c_str());
    if (const auto index = pairs.find(L"index"); index != pairs.end())
        criteria.index = decimal_value(index->second.c_str());
    return criteria;
}

bool meets(const Criteria& criteria, const DetectedDevice& device)
{
    if (criteria.name) {
        std::wstring name = device.displayName;
        to_lower(name);
        if (name.find(*criteria.name) == std::wstring::npos)
            return false;
    }
    return criteria.serial == 0 || uint32_t(criteria.serial) == device.info.serial;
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
