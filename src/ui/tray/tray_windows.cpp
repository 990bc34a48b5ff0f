/*
 * Supplies the process's real dialogs behind the TrayWindows interface, for TrayIcon to use when
 * no test seam replaces them. ProcessTrayPreview holds an OpenGL preview dialog by value and
 * passes each TrayPreview call straight to it. ProcessTrayWindows builds each dialog on the heap,
 * configured but not shown, and gives it to the caller, who then owns and deletes it.
 */
#include "tray_windows.h"

#include "preview/preview_dialog.h"
#include "system_info/system_info_dialog.h"
#include "update/quorvel_update.h"
#include "update/update_dialog.h"

namespace {

// The preview dialog as the tray uses it; deleting it deletes the dialog.
class ProcessTrayPreview : public TrayPreview {
public:
    ProcessTrayPreview(SLMManager* manager, SLMRenderer* renderer)
    {
        // The manager and renderer are bound once, at construction.
        dialog_.setRenderer(manager, renderer);
    }
    QDialog* dialog() override { return &dialog_; }
    void setOnTop(bool onTop) override { dialog_.setOnTop(onTop); }
    void setPreviewSettings(int flags, float zoom) override { dialog_.setPreviewSettings(flags, zoom); }
    void setPreviewGeometry(const QRect& rect) override { dialog_.setPreviewGeometry(rect); }
    void setPropertiesButtonVisible(bool visible) override { dialog_.setPropertiesButtonVisible(visible); }
    void setZernikeButtonVisible(bool visible) override { dialog_.setZernikeButtonVisible(visible); }
    void setWavefrontCompensationButtonVisible(bool visible) override
    {
        dialog_.setWavefrontCompensationButtonVisible(visible);
    }

private:
    // Held by value, so the pointer from dialog() stays valid exactly as long as this object.
    SLMRendererOpenGLPreviewDialogSDK dialog_;
};

class ProcessTrayWindows : public TrayWindows {
public:
    TrayPreview* createPreview(SLMManager* manager, SLMRenderer* renderer) override
    {
        return new ProcessTrayPreview(manager, renderer);
    }
    QDialog* createSystemInfoDialog(DeviceDetectionHandle& detection, const DeviceInfo* device,
                                    SLMRenderer* renderer) override
    {
        auto* dialog = new SystemInfoDialog;
        // dynamic_cast yields null when the renderer is not an SLMRenderer3D. The device is passed
        // as a one-element list.
        dialog->setSystemInfo(detection, {device}, dynamic_cast<SLMRenderer3D*>(renderer));
        return dialog;
    }
    QDialog* createUpdateDialog(const DeviceInfo* device, const std::string& api, const std::string& apiName) override
    {
        auto* dialog = new UpdateDialog;
        dialog->setUpdateFile("pixolune.lua", device);
        // The client's API strings are passed as C strings and read during this call.
        dialog->updater->setParameter("sdk_api", api.c_str());
        dialog->updater->setParameter("sdk_apiname", apiName.c_str());
        return dialog;
    }
};

} // namespace

std::unique_ptr<TrayWindows> processTrayWindows()
{
    return std::make_unique<ProcessTrayWindows>();
}
