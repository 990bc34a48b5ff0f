#include "tray_windows.h"

#include "update/quorvel_update.h"
#include "system_info_dialog.h"
#include "update/update_dialog.h"

namespace {

// The preview is not part of this build yet: its creation gives null until
// its window exists.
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
    QDialog* createUpdateDialog(const DeviceInfo* device, const std::string& api, const std::string& apiName) override
    {
        auto* dialog = new UpdateDialog;
        dialog->setUpdateFile("pixolune.lua", device);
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
