/*
 * Keeps each device record and its public information block consistent. A DetectedDevice owns its
 * display name and mode list, and its DeviceInfo holds raw pointers into them. Every change to
 * either, and every copy, therefore calls linkInfo afterwards. Devices are created into, and
 * removed from, the handle's list, and an info block leads back to its record through the block's
 * fixed offset.
 */
#include "device_records.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace {

// Points the info block at the device's own name and modes.
void linkInfo(DetectedDevice& device)
{
    device.info.name = device.displayName.c_str();
    // Adding modes can reallocate the vector, so the pointer is refreshed each time. An empty list
    // gives null with a count of 0.
    device.info.modes = device.modeList.empty() ? nullptr : device.modeList.data();
    device.info.modeCount = int16_t(device.modeList.size());
}

} // namespace

DetectedDevice::DetectedDevice(const DetectedDevice& other)
{
    *this = other;
}

DetectedDevice& DetectedDevice::operator=(const DetectedDevice& other)
{
    if (this == &other)
        return *this;
    handle = other.handle;
    info = other.info;
    // edid is a plain array and cannot be assigned, so it is copied element by element.
    std::copy(std::begin(other.edid), std::end(other.edid), edid);
    attachedToDesktop = other.attachedToDesktop;
    displayName = other.displayName;
    gpuDescription = other.gpuDescription;
    modeList = other.modeList;
    devName = other.devName;
    devUid = other.devUid;
    gpuName = other.gpuName;
    gpuUid = other.gpuUid;
    luidLowPart = other.luidLowPart;
    luidHighPart = other.luidHighPart;
    nvidiaDisplayId = other.nvidiaDisplayId;
    // Without relinking, the copy's name and modes would still point into other's string and
    // vector.
    linkInfo(*this);
    return *this;
}

DetectedDevice* DeviceCreate(DeviceDetectionHandle* handle)
{
    if (!handle || !handle->devices)
        return nullptr;
    auto* device = new DetectedDevice;
    device->handle = handle;
    device->info.currentMode = -1;
    linkInfo(*device);
    handle->devices->push_back(device);
    return device;
}

void DeviceDestroy(DetectedDevice* device)
{
    if (!device)
        return;
    if (device->handle && device->handle->devices) {
        DeviceList& list = *device->handle->devices;
        // Only the first entry is erased, and the device is freed even when the list does not hold
        // it.
        const auto entry = std::find(list.begin(), list.end(), device);
        if (entry != list.end())
            list.erase(entry);
    }
    delete device;
}

void DeviceAddMode(DetectedDevice* device, uint16_t width, uint16_t height, float refreshRate, uint8_t adapters,
                   uint8_t flags)
{
    if (!device)
        return;
    device->modeList.push_back(DeviceMode{width, height, refreshRate, adapters, flags});
    linkInfo(*device);
}

void DeviceSetDisplayName(DetectedDevice* device, const wchar_t* name)
{
    if (!device || !name)
        return;
    device->displayName = name;
    linkInfo(*device);
}

bool DeviceHasValidEdid(const DetectedDevice* device)
{
    return device && EdidIsValid(device->edid);
}

DetectedDevice* DeviceOwningInfo(DeviceInfo* info)
{
    static_assert(std::is_standard_layout_v<DetectedDevice>, "the owner is found by the block's offset");
    if (!info)
        return nullptr;
    // This holds only for a block that lives inside a DetectedDevice; the standard-layout check
    // keeps offsetof defined for the type.
    return reinterpret_cast<DetectedDevice*>(reinterpret_cast<char*>(info) - offsetof(DetectedDevice, info));
}
