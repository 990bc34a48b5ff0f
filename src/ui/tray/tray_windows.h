#pragma once
// The tray's windows that other parts of the process provide: the preview,
// the system information dialog and the update dialog. The tray creates each
// of them here and nowhere else; a creation that gives null leaves its menu
// entry without a window.

#include "SLMRendererBGFX/slm_manager.h"
#include "SLMRendererBGFX/slm_renderer.h"

#include <QRect>

#include <memory>
#include <string>

class QDialog;

// What the tray asks of its preview dialog beyond QDialog's own operations.
class TrayPreview {
public:
    virtual ~TrayPreview() = default;
    virtual QDialog* dialog() = 0;
    virtual void setOnTop(bool onTop) = 0;
    virtual void setPreviewSettings(int flags, float zoom) = 0;
    virtual void setPreviewGeometry(const QRect& rect) = 0;
    virtual void setPropertiesButtonVisible(bool visible) = 0;
    virtual void setZernikeButtonVisible(bool visible) = 0;
    virtual void setWavefrontCompensationButtonVisible(bool visible) = 0;
};

class TrayWindows {
public:
    virtual ~TrayWindows() = default;
    // A hidden preview bound to the manager and the renderer, put on top.
    virtual TrayPreview* createPreview(SLMManager* manager, SLMRenderer* renderer) = 0;
    // A hidden system information dialog that reports on `device` alone.
    virtual QDialog* createSystemInfoDialog(DeviceDetectionHandle& detection, const DeviceInfo* device,
                                            SLMRenderer* renderer) = 0;
    // A hidden update dialog for "pixolune.lua", the device and the client's API.
    virtual QDialog* createUpdateDialog(const DeviceInfo* device, const std::string& api,
                                        const std::string& apiName) = 0;
};

// The windows of the process.
std::unique_ptr<TrayWindows> processTrayWindows();
