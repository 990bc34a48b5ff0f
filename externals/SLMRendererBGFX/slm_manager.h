#pragma once
// Ties the renderer to the chosen SLM device: opens the SLM screen on the
// device's desktop rectangle, closes it again, and keeps the display awake
// while it is open. The process's manager reports a loss and a recovery of
// the device through the two hooks.
//
// Open and close may come from the main thread and the process loop thread;
// they are serialised.

#include "edid_device_library/device_records.h"
#include "slm_renderer.h"

#include <mutex>

class SLMManager {
public:
    // Without a device: never opened.
    explicit SLMManager(SLMRenderer* renderer);
    SLMManager(SLMRenderer* renderer, DeviceDetectionHandle detectionHandle, const DeviceInfo* device);
    SLMManager(const SLMManager&) = delete;
    SLMManager& operator=(const SLMManager&) = delete;
    // Closes the SLM window and gives the display back, open or not. The
    // detected devices are not released here.
    virtual ~SLMManager();

    virtual void onDeviceLost() = 0;
    virtual void onDeviceRecovered() = 0;
    virtual void reportDeviceLost();
    virtual void reportDeviceRecovered();

    // True when the screen is open; a second open does not ask the renderer
    // again. A refused open leaves the manager closed.
    bool open();
    void close();
    bool isOpen() const;

    // Not owned.
    SLMRenderer* const renderer;
    // Zero without a device.
    const DeviceDetectionHandle detectionHandle;
    // Null without a device.
    const DeviceInfo* const device;

private:
    void closeLocked();

    mutable std::mutex mutex_;
    bool isOpen_ = false;
};
