#pragma once
// The tray's system information window: the report in a read-only,
// monospaced, selectable text box, a button that copies it to the clipboard
// and one that closes (hides) the window. Modeless and without parent.

#include "edid_device_library/device_records.h"

#include <QDialog>

#include <string>
#include <vector>

class SLMRenderer3D;
class SystemInfoDialogForm;

class SystemInfoDialog : public QDialog {
    Q_OBJECT

public:
    explicit SystemInfoDialog(QWidget* parent = nullptr);
    ~SystemInfoDialog() override;

    // Writes the report and shows it from its first line.
    void setSystemInfo(DeviceDetectionHandle& detection, const std::vector<const DeviceInfo*>& devices,
                       SLMRenderer3D* renderer);

    SystemInfoDialogForm* form;
    // The report as set (UTF-8); what the clipboard receives.
    std::string report;

public slots:
    // The report as text on the CLIPBOARD selection.
    void copyToClipboard();
};
