#pragma once
// The process's SLM manager: tells the tray icon when the device is lost and
// when it is found again. The tray's signals reach it on the main thread.

#include "SLMRendererBGFX/slm_manager.h"

class TrayIcon;

class SLMManagerProcess : public SLMManager {
public:
    // Without a device.
    SLMManagerProcess(SLMRenderer* renderer, TrayIcon& tray);
    SLMManagerProcess(SLMRenderer* renderer, DeviceDetectionHandle detectionHandle, const DeviceInfo* device,
                      TrayIcon& tray);

    void onDeviceLost() override;
    void onDeviceRecovered() override;

private:
    TrayIcon& tray_;
};
