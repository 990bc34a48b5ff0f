#include "tray_windows.h"

namespace {

// The preview, the system information dialog and the update dialog are not
// part of this build yet: each creation gives null until its window exists.
class ProcessTrayWindows : public TrayWindows {
public:
    TrayPreview* createPreview(SLMManager*, SLMRenderer*) override { return nullptr; }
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
