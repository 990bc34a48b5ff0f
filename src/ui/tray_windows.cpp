#include "tray_windows.h"

#include "preview_dialog.h"

namespace {

// The preview dialog as the tray uses it; deleting it deletes the dialog.
class ProcessTrayPreview : public TrayPreview {
public:
    ProcessTrayPreview(SLMManager* manager, SLMRenderer* renderer)
    {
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
    SLMRendererOpenGLPreviewDialogSDK dialog_;
};

// The system information dialog and the update dialog are not part of this
// build yet: each creation gives null until its window exists.
class ProcessTrayWindows : public TrayWindows {
public:
    TrayPreview* createPreview(SLMManager* manager, SLMRenderer* renderer) override
    {
        return new ProcessTrayPreview(manager, renderer);
    }
    QDialog* createSystemInfoDialog(DeviceDetectionHandle&, const DeviceInfo*, SLMRenderer*) override
    {
        return nullptr;
    }
    QDialog* createUpdateDialog(const DeviceInfo*, const std::string&, const std::string&) override
    {
        return nullptr;
    }
};

} // namespace

std::unique_ptr<TrayWindows> processTrayWindows()
{
    return std::make_unique<ProcessTrayWindows>();
}
