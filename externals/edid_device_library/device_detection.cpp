/*
 * Implements the public entry points over a caller's handle. Start runs a pass at once on a copy
 * of the handle, or creates the handle's lowest-priority thread once and sends it a request. The
 * state is read from that thread, and reads as idle when there is no thread. Readers of the list
 * first poll until no pass runs, so they never see the list while a pass appends to it. Release
 * frees the devices, and with shutdown it also frees the thread and the list.
 */
#include "device_detection.h"

#include "detection_pass.h"
#include "process/support/utilities.h"

#include <stdexcept>

namespace {

constexpr int pollMilliseconds = 50;

bool hasList(const DeviceDetectionHandle* handle)
{
    return handle && handle->devices;
}

DetectedDevice* deviceAt(const DeviceList& list, int32_t index)
{
    // Both ends are checked, so a negative index, or one equal to the size, throws instead of
    // reading outside the list.
    if (index < 0 || size_t(index) >= list.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return list[size_t(index)];
}

} // namespace

int32_t DeviceDetectionStart(DeviceDetectionHandle* handle, int32_t asynchronous, int32_t includeAll)
{
    if (!handle || DeviceDetectionGetState(handle) == DetectionStateRunning)
        return 0;
    // The list is created here on first use and kept across passes. Release without shutdown
    // empties it but leaves it allocated.
    if (!handle->devices)
        handle->devices = new DeviceList;
    if (!asynchronous) {
        // The pass fills the list as it is now, whatever becomes of the caller's record.
        DeviceDetectionHandle record = *handle;
        return DeviceDetectionRun(&record, includeAll != 0) ? 1 : 0;
    }
    if (!handle->thread) {
        // The thread keeps this list pointer for its whole life. Release with shutdown deletes the
        // thread before it frees the list, so a later Start creates both again.
        handle->thread = new DeviceDetectionThread(handle->devices, includeAll != 0);
        handle->thread->start(quorvel::threadex::lowest, "detection");
    }
    return handle->thread->request() ? 1 : 0;
}

int32_t DeviceDetectionGetState(DeviceDetectionHandle* handle)
{
    return handle && handle->thread ? handle->thread->state.load() : int32_t(DetectionStateIdle);
}

void DeviceDetectionWait(DeviceDetectionHandle* handle)
{
    while (DeviceDetectionGetState(handle) == DetectionStateRunning)
        sleep_ms(pollMilliseconds);
}

int32_t DeviceDetectionGetDeviceCount(DeviceDetectionHandle* handle)
{
    if (!hasList(handle))
        return 0;
    DeviceDetectionWait(handle);
    return int32_t(handle->devices->size());
}

DeviceInfo* DeviceDetectionGetDeviceInfo(DeviceDetectionHandle* handle, int32_t index)
{
    if (!hasList(handle))
        return nullptr;
    DeviceDetectionWait(handle);
    return &deviceAt(*handle->devices, index)->info;
}

DetectedDevice* DeviceDetectionGetDevice(DeviceDetectionHandle* handle, int32_t index)
{
    return hasList(handle) ? deviceAt(*handle->devices, index) : nullptr;
}

DetectedDevice* DeviceDetectionFindDevice(DeviceDetectionHandle* handle, const DeviceInfo* info)
{
    if (!hasList(handle) || !info)
        return nullptr;
    DeviceDetectionWait(handle);
    for (DetectedDevice* device : *handle->devices) {
        if (&device->info == info)
            return device;
    }
    return nullptr;
}

void DeviceDetectionRelease(DeviceDetectionHandle* handle, int32_t shutdown)
{
    if (!hasList(handle))
        return;
    DeviceDetectionWait(handle);
    for (DetectedDevice* device : *handle->devices)
        delete device;
    handle->devices->clear();
    if (!shutdown)
        return;
    if (handle->thread) {
        handle->thread->shutdown();
        delete handle->thread;
        handle->thread = nullptr;
    }
    delete handle->devices;
    handle->devices = nullptr;
}
