/*
 * Forwards the base manager's device-lost and device-recovered callbacks to the tray icon as its
 * signals; the tray is held by reference, so it must outlive this manager.
 */
#include "slm_manager_process.h"

#include "ui/tray/tray_icon.h"

SLMManagerProcess::SLMManagerProcess(SLMRenderer* renderer, TrayIcon& tray) : SLMManager(renderer), tray_(tray) {}

SLMManagerProcess::SLMManagerProcess(SLMRenderer* renderer, DeviceDetectionHandle detectionHandle,
                                     const DeviceInfo* device, TrayIcon& tray)
    : SLMManager(renderer, detectionHandle, device), tray_(tray)
{
}

void SLMManagerProcess::onDeviceLost()
{
    emit tray_.deviceLost();
}

void SLMManagerProcess::onDeviceRecovered()
{
    emit tray_.deviceRecovered();
}
