#include "tray_windows.h"

#include "system_info_dialog.h"

namespace {

// The preview and the update dialog are not part of this build yet: their
// creations give null until their windows exist.
class ProcessTrayWindows : public TrayWindows {
public:
    TrayPreview* createPreview(SLMManager*, SLMRenderer*) override { return nullptr; }
    QDialog* createSystemInfoDialog(DeviceDetectionHandle& detection, const DeviceInfo* device,
                                    SLMRenderer* renderer) override
    {
        auto* dialog = new SystemInfoDialog;
        dialog->setSystemInfo(detection, {device}, dynamic_cast<SLMRenderer3D*>(renderer));
        return dialog;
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
