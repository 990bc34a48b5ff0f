#pragma once
// The detection library's plain records: the caller's handle, one record per
// detected monitor with its public information block, display modes and the
// enumerations. Functions take pointers; a null argument yields 0, false or
// null without further effect.

#include "edid.h"

#include <cstdint>
#include <string>
#include <vector>

// Value of DeviceInfo::model.
enum DeviceModel : uint32_t {
    DeviceModelNone = 0,
    DeviceModelTarvo = 1,
    DeviceModelTarvo2 = 2,
    DeviceModelTarvo21 = 3,
    DeviceModelMirk = 4,
    DeviceModelMirk3 = 5,
    DeviceModelMtS1080 = 6,
    DeviceModelMtS720 = 7,
    DeviceModelRt5580 = 8,
    DeviceModelSolv3840 = 9,
    DeviceModelSolv4094 = 10,
    DeviceModelSolv2 = 11,
    DeviceModelKori = 12,
    DeviceModelVexa = 13,
};

// How a mode is set: set it; set it and take the custom timing path whenever
// the driver does not offer it; only test whether it can be set (no source
// change, no mode change, no colour format).
enum ModeSetHow : int32_t {
    ModeSetHowSet = 0,
    ModeSetHowSetOrCustom = 1,
    ModeSetHowTest = 2,
};

enum DetectionState : int32_t {
    DetectionStateIdle = 0,
    DetectionStateRunning = 1,
    DetectionStateSucceeded = 2,
    DetectionStateFailed = 3,
};

// Bits of DeviceInfo::flags. 0x02 to 0x20 are the connection class; a device
// carries at most one of them.
enum DeviceFlags : uint16_t {
    DeviceFlagColorFormatWrong = 0x01,
    DeviceFlagVga = 0x02,
    DeviceFlagDvi = 0x04,
    DeviceFlagHdmi = 0x08,
    DeviceFlagHdmiFromWindows = 0x10,
    DeviceFlagDisplayPort = 0x20,
    DeviceFlagMosaic = 0x40,
    DeviceFlagConnectionClass = 0x3E,
};

// Bits of DeviceMode::adapters: the connections over which a mode works.
enum DeviceModeAdapters : uint8_t {
    DeviceModeVga = 0x02,
    DeviceModeDvi = 0x04,
    DeviceModeHdmi = 0x08,
    DeviceModeDisplayPort = 0x10,
};

// Bits of DeviceMode::flags.
enum DeviceModeFlags : uint8_t {
    DeviceModeCustomTiming = 0x01,
    DeviceModePreferred = 0x02,
};

struct DeviceMode {
    uint16_t width;
    uint16_t height;
    float refreshRate;
    uint8_t adapters;
    uint8_t flags;
};

// Naturally aligned: nothing outside the process reads its layout, and packed
// pointers are misaligned on this platform.
struct DeviceInfo {
    int32_t x;
    int32_t y;
    uint16_t width;
    uint16_t height;
    uint16_t pixelsX;
    uint16_t pixelsY;
    float refreshRate;
    uint32_t model;
    uint32_t serial;
    DeviceMode* modes;
    int16_t modeCount;
    int16_t currentMode;
    float pixelSize;
    DeviceInfo* mirror;
    const wchar_t* name;
    uint16_t flags;
    int8_t rows;
    int8_t cols;
};

class DeviceDetectionThread;
struct DetectedDevice;
using DeviceList = std::vector<DetectedDevice*>;

// Owned by the caller and zeroed before first use; copies share the thread
// and the list, which the library owns.
struct DeviceDetectionHandle {
    DeviceDetectionThread* thread;
    DeviceList* devices;
};

struct DetectedDevice {
    DetectedDevice() = default;
    // A copy points its info block at its own name and modes; `handle` and
    // `info.mirror` still refer to the original's handle and partner.
    DetectedDevice(const DetectedDevice& other);
    DetectedDevice& operator=(const DetectedDevice& other);

    DeviceDetectionHandle* handle = nullptr;
    DeviceInfo info{};
    uint8_t edid[EdidBlockSize]{};
    int32_t attachedToDesktop = 0;
    std::wstring displayName;
    std::wstring gpuDescription;
    std::vector<DeviceMode> modeList;
    std::wstring devName;
    std::wstring devUid;
    std::wstring gpuName;
    std::wstring gpuUid;
    uint32_t luidLowPart = 0;
    int32_t luidHighPart = 0;
    uint32_t nvidiaDisplayId = 0;
};

// A zeroed device (current mode -1) appended to the handle's list, which must
// exist; null without a handle or list.
DetectedDevice* DeviceCreate(DeviceDetectionHandle* handle);

// Removes the device's first entry from its handle's list and frees it.
void DeviceDestroy(DetectedDevice* device);

void DeviceAddMode(DetectedDevice* device, uint16_t width, uint16_t height, float refreshRate, uint8_t adapters,
                   uint8_t flags);

void DeviceSetDisplayName(DetectedDevice* device, const wchar_t* name);

bool DeviceHasValidEdid(const DetectedDevice* device);

// The device record whose `info` is this block; every information block the
// library hands out, and every `mirror`, is one. Null for null.
DetectedDevice* DeviceOwningInfo(DeviceInfo* info);
