#pragma once
// The "Software Update" window of the tray's "Check for Updates" entry: it
// owns the update check, starts a check on its default button, shows the
// page that each check produces and passes clicked links on. The dialog
// grows with a page only as far as its screen's available area allows, and
// stays wholly on that area; the rest of a longer page scrolls.

#include "edid_device_library/device_records.h"

#include <QDialog>
#include <QString>

class QuorvelUpdate;
class UpdateDialogForm;

class UpdateDialog : public QDialog {
    Q_OBJECT

public:
    explicit UpdateDialog(QWidget* parent = nullptr);
    ~UpdateDialog() override;

    // The server's file name and the device (or none); shows the built-in page.
    void setUpdateFile(const char* fileName, const DeviceInfo* device);

    UpdateDialogForm* ui;
    QuorvelUpdate* updater;

public slots:
    void CheckOnline();
    void CancelUpdate();
    void OnUpdateResult(QString html);
    void OnLinkClicked(QString link);

private:
    void showPage(const QString& html);
};
