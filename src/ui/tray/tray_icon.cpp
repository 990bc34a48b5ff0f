#include "tray_icon.h"

#include "about/about_dialog.h"
#include "moniselect/src/lib/ui/device_selection.h"
#include "about/product_facts.h"

#include <QAction>
#include <QDialog>
#include <QIcon>

#include <chrono>

namespace {

int64_t steadyClockNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void focus(QDialog* dialog)
{
    dialog->setFocus(Qt::OtherFocusReason);
}

// Deletes a dialog that is no longer visible; true when it did.
template <typename Dialog>
bool deleteWhenHidden(Dialog*& dialog)
{
    if (!dialog || dialog->isVisible())
        return false;
    delete dialog;
    dialog = nullptr;
    return true;
}

} // namespace

TrayIcon::TrayIcon(const QString& toolTip, Seams seams)
    : windows(seams.windows ? std::move(seams.windows) : processTrayWindows()),
      steadyNanoseconds(seams.steadyNanoseconds ? std::move(seams.steadyNanoseconds) : steadyClockNanoseconds),
      showBalloon(seams.showBalloon ? std::move(seams.showBalloon) : [this](const Message& message) {
          systemTrayIcon.showMessage(message.title, message.text, message.icon, 10000);
      })
{
    setIconDisabled();
    buildContextMenu();
    systemTrayIcon.setContextMenu(&contextMenu);
    systemTrayIcon.setToolTip(toolTip);
    toolTipBase = toolTip;
    connect(&systemTrayIcon, &QSystemTrayIcon::activated, this, &TrayIcon::trayIconActivated);
    connect(this, &TrayIcon::deviceRecovered, this, &TrayIcon::onDeviceRecovered);
    connect(this, &TrayIcon::deviceLost, this, &TrayIcon::onDeviceLost);
    messageTimer.setSingleShot(true);
    connect(&messageTimer, &QTimer::timeout, this, &TrayIcon::showNextMessage);
    systemTrayIcon.setVisible(true);
}

void TrayIcon::buildContextMenu()
{
    previewAction = contextMenu.addAction(QStringLiteral("Preview Window"));
    previewAction->setCheckable(true);
    previewAction->setEnabled(false);
    connect(previewAction, &QAction::triggered, this, &TrayIcon::togglePreviewWindow);

    // Automatic connections: an emission on another thread arrives queued here.
    connect(this, &TrayIcon::showPreviewWindowThreadSafe, this, &TrayIcon::showPreviewWindow);
    connect(this, &TrayIcon::closePreviewWindowThreadSafe, this, &TrayIcon::closePreviewWindow);
    connect(this, &TrayIcon::setPreviewWindowSettingsThreadSafe, this, &TrayIcon::setPreviewWindowSettings);
    connect(this, &TrayIcon::setPreviewWindowGeometryThreadSafe, this, &TrayIcon::setPreviewWindowGeometry);
    connect(this, &TrayIcon::setPreviewWindowPropertiesButtonVisibleThreadSafe, this,
            &TrayIcon::setPreviewWindowPropertiesButtonVisible);
    connect(this, &TrayIcon::setPreviewWindowZernikeButtonVisibleThreadSafe, this,
            &TrayIcon::setPreviewWindowZernikeButtonVisible);
    connect(this, &TrayIcon::setPreviewWindowWavefrontCompensationButtonVisibleThreadSafe, this,
            &TrayIcon::setPreviewWindowWavefrontCompensationButtonVisible);

    QMenu* help = contextMenu.addMenu(QStringLiteral("Help"));
    connect(help->addAction(QStringLiteral("About")), &QAction::triggered, this, &TrayIcon::showAbout);
    connect(help->addAction(QStringLiteral("Manual")), &QAction::triggered, this, &TrayIcon::showManual);
    connect(help->addAction(QStringLiteral("Documentation")), &QAction::triggered, this,
            &TrayIcon::showDocumentation);
    systemInfoAction = help->addAction(QStringLiteral("System Info"));
    systemInfoAction->setEnabled(false);
    connect(systemInfoAction, &QAction::triggered, this, &TrayIcon::showDeviceInfo);

    updateAction = contextMenu.addAction(QStringLiteral("Check for Updates"));
    updateAction->setCheckable(true);
    updateAction->setEnabled(false);
    connect(updateAction, &QAction::triggered, this, &TrayIcon::toggleUpdateDialog);

    contextMenu.addSeparator();
    connect(contextMenu.addAction(QStringLiteral("Close SLM Window")), &QAction::triggered, this, &TrayIcon::quit);
}

TrayIcon::~TrayIcon()
{
    delete previewDialog;
    delete systemInfoDialog;
    delete aboutDialog;
    delete updateDialog;
}

void TrayIcon::setManager(SLMManager* newManager)
{
    manager = newManager;
}

void TrayIcon::setRenderer(SLMRenderer* newRenderer)
{
    renderer = newRenderer;
    setIconEnabled();
}

void TrayIcon::setIconEnabled()
{
    systemTrayIcon.setIcon(QIcon(QStringLiteral(":/trayicon.ico")));
    systemInfoAction->setEnabled(true);
    previewAction->setEnabled(true);
    updateAction->setEnabled(true);
}

void TrayIcon::setIconDisabled()
{
    systemTrayIcon.setIcon(QIcon(QStringLiteral(":/trayicon_disabled.ico")));
}

void TrayIcon::setClientFacts(int clientInstance, int clientApiId, std::string clientApi, std::string clientApiName)
{
    // Direct on the main thread, queued from any other.
    QMetaObject::invokeMethod(
        this,
        [this, clientInstance, clientApiId, clientApi = std::move(clientApi),
         clientApiName = std::move(clientApiName)] {
            instance = clientInstance;
            apiId = clientApiId;
            api = clientApi;
            apiName = clientApiName;
            updateToolTip();
        },
        Qt::AutoConnection);
}

void TrayIcon::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger &&
        reason != QSystemTrayIcon::MiddleClick)
        return;
    if (contextMenu.pos() == QPoint(0, 0)) {
        // Never shown: put the menu's bottom edge at the icon's centre.
        const QPoint centre = systemTrayIcon.geometry().center();
        contextMenu.popup(QPoint(centre.x(), centre.y() - contextMenu.sizeHint().height()));
    } else {
        contextMenu.popup(contextMenu.pos());
    }
}

void TrayIcon::takePreviewOffTop()
{
    if (previewDialog)
        previewDialog->setOnTop(false);
}

void TrayIcon::restorePreviewOnTop()
{
    if (previewDialog && !systemInfoDialog && !aboutDialog && !updateDialog && previewOnTopWish)
        previewDialog->setOnTop(true);
}

void TrayIcon::showAbout()
{
    takePreviewOffTop();
    if (aboutDialog) {
        focus(aboutDialog);
        return;
    }
    aboutDialog = new AboutDialog(QStringLiteral("sdk"));
    aboutDialog->show();
}

void TrayIcon::showDeviceInfo()
{
    if (!device)
        return;
    takePreviewOffTop();
    if (systemInfoDialog) {
        focus(systemInfoDialog);
        return;
    }
    systemInfoDialog = windows->createSystemInfoDialog(deviceDetection, device, renderer);
    if (systemInfoDialog)
        systemInfoDialog->show();
}

void TrayIcon::showUpdateDialog()
{
    takePreviewOffTop();
    if (updateDialog) {
        focus(updateDialog);
        return;
    }
    updateDialog = windows->createUpdateDialog(device, api, apiName);
    if (!updateDialog) {
        updateAction->setChecked(false);
        return;
    }
    updateDialog->show();
    updateAction->setChecked(true);
    connect(updateDialog, &QDialog::rejected, this, &TrayIcon::updateDialogClosed);
}

void TrayIcon::closeUpdateDialog()
{
    if (updateDialog)
        updateDialog->reject();
}

void TrayIcon::toggleUpdateDialog()
{
    if (updateDialog && !updateDialog->isHidden()) {
        updateDialog->reject();
        return;
    }
    showUpdateDialog();
}

void TrayIcon::updateDialogClosed()
{
    updateAction->setChecked(false);
}

void TrayIcon::checkDeviceInfoClosed()
{
    if (deleteWhenHidden(systemInfoDialog))
        restorePreviewOnTop();
}

void TrayIcon::checkAboutClosed()
{
    if (deleteWhenHidden(aboutDialog))
        restorePreviewOnTop();
}

void TrayIcon::checkUpdateDialogClosed()
{
    if (deleteWhenHidden(updateDialog))
        restorePreviewOnTop();
}

void TrayIcon::onDeviceRecovered()
{
    queueMessage(QString::fromLatin1(product_facts::productName) + QStringLiteral(" Reconnected"),
                 QStringLiteral("The SLM device was reconnected."), QSystemTrayIcon::Information);
    setIconEnabled();
}

void TrayIcon::onDeviceLost()
{
    setIconDisabled();
    if (previewDialog)
        previewDialog->dialog()->reject();
    queueMessage(QString::fromLatin1(product_facts::productName) + QStringLiteral(" Disconnected"),
                 QStringLiteral("The SLM device was disconnected. Please reconnect it."), QSystemTrayIcon::Critical);
}

void TrayIcon::quit()
{
    CloseDeviceSelection();
    quitHook();
}
