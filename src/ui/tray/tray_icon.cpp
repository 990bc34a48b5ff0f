// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "process/support/log.h"

#include "tray_icon.h"

#include "about/about_dialog.h"
#include "moniselect/src/lib/ui/device_selection.h"
#include "about/product_facts.h"
#include "process/dialogs_at_termination.h"
#include "process/message_box.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QIcon>

#include <unistd.h>

#include <chrono>

namespace {

// The default for the steady-clock seam. It is monotonic, so wall-clock changes do not disturb
// balloon spacing; only differences between two readings carry meaning.
int64_t steadyClockNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Used when a dialog is already open, so the existing one gets the focus instead of a second
// dialog being made.
void focus(QDialog* dialog)
{
    dialog->setFocus(Qt::OtherFocusReason);
}

// Deletes a dialog that is no longer visible; true when it did.
template <typename Dialog>
bool deleteWhenHidden(Dialog*& dialog)
{
    // A null or still visible dialog is left alone, and the false return keeps the caller from
    // restoring the preview's on-top state.
    if (!dialog || dialog->isVisible())
        return false;
    delete dialog;
    // Cleared through the reference so that the member reads null, and the next show builds a
    // fresh dialog.
    dialog = nullptr;
    return true;
}

} // namespace

// Each seam left empty falls back to the process's own implementation. The default balloon
// captures this and asks for a 10000 ms display.
TrayIcon::TrayIcon(const QString& toolTip, Seams seams)
    : windows_(seams.windows ? std::move(seams.windows) : processTrayWindows()),
      steadyNanoseconds_(seams.steadyNanoseconds ? std::move(seams.steadyNanoseconds) : steadyClockNanoseconds),
      showBalloon_(seams.showBalloon ? std::move(seams.showBalloon) :
                                       [this](const Message& message) {
                                           // Until a tray exists there is no icon to carry the
                                           // balloon. showNextMessage has already taken the
                                           // message off the queue, so it is not shown.
                                           if (systemTrayIcon_)
                                               systemTrayIcon_->showMessage(message.title, message.text,
                                                                            message.icon, 10000);
                                       }),
      trayWatch_(seams.trayWatch ? std::move(seams.trayWatch) : desktopSystemTrayWatch())
{
    // The icon starts greyed. buildContextMenu creates the device-dependent entries disabled, and
    // setIconEnabled turns them on once a renderer arrives.
    setIconDisabled();
    buildContextMenu();
    setToolTip(toolTip);
    // The caller's text is kept apart so that updateToolTip can rebuild the tip from it after
    // adding client and device lines.
    toolTipBase_ = toolTip;
    // These are self-connections with the automatic type, so deviceLost or deviceRecovered emitted
    // on another thread runs its slot queued on the main thread.
    connect(this, &TrayIcon::deviceRecovered, this, &TrayIcon::onDeviceRecovered);
    connect(this, &TrayIcon::deviceLost, this, &TrayIcon::onDeviceLost);
    // Single-shot because showNextMessage restarts the timer itself while balloons are still
    // waiting.
    messageTimer_.setSingleShot(true);
    connect(&messageTimer_, &QTimer::timeout, this, &TrayIcon::showNextMessage);
    // Without a tray, the icon is created later, when the watch reports that one has started.
    if (trayWatch_->present())
        showInSystemTray();
    else
        waitForSystemTray();
}

void TrayIcon::waitForSystemTray()
{
    // The process id is logged so that the user can still end the SLM window while no tray menu
    // exists.
    log_entry(log_level::warning)
        .append(L"No system tray on this desktop: the tray icon, with the preview, About and \"Close SLM Window\", "
                L"shows once a tray starts. Until then the SLM window closes with the client's quit or with \"kill ")
        .append(long(::getpid()))
        .append(L"\".");
    // systemTrayAppeared undoes this connection, so the icon is created only on the first
    // announcement.
    connect(trayWatch_.get(), &SystemTrayWatch::appeared, this, &TrayIcon::systemTrayAppeared);
}

void TrayIcon::systemTrayAppeared()
{
    // Drops every connection from the watch to this object, so a later announcement cannot emplace
    // a second icon.
    trayWatch_->disconnect(this);
    log_entry(log_level::information).append(L"A system tray has started: the tray icon is in it.");
    showInSystemTray();
}

// Qt picks the kind of tray here, once for the icon's life.
void TrayIcon::showInSystemTray()
{
    // Built only now. The icon, tool tip and menu below come from the fields that kept them while
    // no icon existed, so earlier setIconImage and setToolTip calls still take effect.
    systemTrayIcon_.emplace();
    systemTrayIcon_->setIcon(iconImage_);
    systemTrayIcon_->setContextMenu(&contextMenu_);
    systemTrayIcon_->setToolTip(toolTip_);
    connect(&*systemTrayIcon_, &QSystemTrayIcon::activated, this, &TrayIcon::trayIconActivated);
    systemTrayIcon_->setVisible(true);
}

void TrayIcon::setIconImage(const QString& resource)
{
    // Stored even without an icon, so that showInSystemTray can apply it later.
    iconImage_ = QIcon(resource);
    if (systemTrayIcon_)
        systemTrayIcon_->setIcon(iconImage_);
}

void TrayIcon::setToolTip(const QString& text)
{
    toolTip_ = text;
    if (systemTrayIcon_)
        systemTrayIcon_->setToolTip(text);
}

void TrayIcon::buildContextMenu()
{
    // Checkable so that it shows whether the preview is open. It stays disabled until
    // setIconEnabled runs.
    previewAction_ = contextMenu_.addAction(QStringLiteral("Preview Window"));
    previewAction_->setCheckable(true);
    previewAction_->setEnabled(false);
    connect(previewAction_, &QAction::triggered, this, &TrayIcon::togglePreviewWindow);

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

    // About, Manual and Documentation work without a device. System Info waits for setIconEnabled.
    QMenu* help = contextMenu_.addMenu(QStringLiteral("Help"));
    connect(help->addAction(QStringLiteral("About")), &QAction::triggered, this, &TrayIcon::showAbout);
    connect(help->addAction(QStringLiteral("Manual")), &QAction::triggered, this, &TrayIcon::showManual);
    connect(help->addAction(QStringLiteral("Documentation")), &QAction::triggered, this,
            &TrayIcon::showDocumentation);
    systemInfoAction_ = help->addAction(QStringLiteral("System Info"));
    systemInfoAction_->setEnabled(false);
    connect(systemInfoAction_, &QAction::triggered, this, &TrayIcon::showDeviceInfo);

    // Checkable like the preview entry, and its check tracks whether the update dialog is shown.
    updateAction_ = contextMenu_.addAction(QStringLiteral("Check for Updates"));
    updateAction_->setCheckable(true);
    updateAction_->setEnabled(false);
    connect(updateAction_, &QAction::triggered, this, &TrayIcon::toggleUpdateDialog);

    contextMenu_.addSeparator();
    // quit ends any waiting dialogs first, then calls the quit hook.
    connect(contextMenu_.addAction(QStringLiteral("Close SLM Window")), &QAction::triggered, this, &TrayIcon::quit);
}

TrayIcon::~TrayIcon()
{
    // Deleting a null pointer does nothing, so dialogs that were never opened need no check.
    delete previewDialog_;
    delete systemInfoDialog_;
    delete aboutDialog_;
    delete updateDialog_;
    // Qt's D-Bus menu (a StatusNotifierItem host's) frees its entry of an
    // action only when the action leaves the menu, which deleting the menu
    // does not do: the actions leave first.
    for (QMenu* menu : contextMenu_.findChildren<QMenu*>())
        menu->clear();
    contextMenu_.clear();
}

void TrayIcon::setManager(SLMManager* newManager)
{
    // Only stored; it is passed on when a preview is created.
    manager_ = newManager;
}

void TrayIcon::setRenderer(SLMRenderer* newRenderer)
{
    renderer_ = newRenderer;
    // A renderer means a usable device, so the icon and the greyed entries are enabled.
    setIconEnabled();
}

void TrayIcon::setIconEnabled()
{
    setIconImage(QStringLiteral(":/trayicon.ico"));
    // This is the only place the three device-dependent entries are enabled; setIconDisabled
    // changes only the image.
    systemInfoAction_->setEnabled(true);
    previewAction_->setEnabled(true);
    updateAction_->setEnabled(true);
}

void TrayIcon::setIconDisabled()
{
    setIconImage(QStringLiteral(":/trayicon_disabled.ico"));
}

void TrayIcon::setDevice(const DeviceDetectionHandle& detection, const DeviceInfo* device)
{
    // The tool tip is rebuilt immediately so it shows the device lines, or drops them when device
    // is null.
    deviceDetection_ = detection;
    device_ = device;
    updateToolTip();
}

// The strings are moved into the lambda, so they stay alive until a queued call runs.
void TrayIcon::setClientFacts(int clientInstance, int clientApiId, std::string clientApi, std::string clientApiName)
{
    // Direct on the main thread, queued from any other.
    QMetaObject::invokeMethod(
        this,
        [this, clientInstance, clientApiId, clientApi = std::move(clientApi),
         clientApiName = std::move(clientApiName)] {
            client_.instance = clientInstance;
            client_.apiId = clientApiId;
            client_.api = clientApi;
            client_.apiName = clientApiName;
            updateToolTip();
        },
        Qt::AutoConnection);
}

void TrayIcon::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Context clicks already open the menu Qt attached. These three reasons pop up the same menu
    // for other clicks; every other reason is ignored.
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger &&
        reason != QSystemTrayIcon::MiddleClick)
        return;
    // A position of (0, 0) is taken to mean the menu has never been shown. Once it has, it reopens
    // where it last was.
    if (contextMenu_.pos() == QPoint(0, 0)) {
        const QRect icon = systemTrayIcon_ ? systemTrayIcon_->geometry() : QRect();
        if (icon.isEmpty()) {
            // A tray that does not say where the icon is (a StatusNotifierItem
            // host): where the user has just clicked.
            contextMenu_.popup(QCursor::pos());
            return;
        }
        // Never shown: put the menu's bottom edge at the icon's centre.
        const QPoint centre = icon.center();
        // For example, an icon centred at (1900, 1060) and a menu 300 pixels tall give a popup at
        // (1900, 760), so the menu ends at the icon's centre.
        contextMenu_.popup(QPoint(centre.x(), centre.y() - contextMenu_.sizeHint().height()));
    } else {
        contextMenu_.popup(contextMenu_.pos());
    }
}

void TrayIcon::takePreviewOffTop()
{
    // Keeps another tray dialog from opening underneath the preview.
    if (previewDialog_)
        previewDialog_->setOnTop(false);
}

void TrayIcon::restorePreviewOnTop()
{
    // On-top is restored only when every other tray dialog pointer is null again and the client
    // wanted it, as recorded at preview creation or by setPreviewWindowSettings.
    if (previewDialog_ && !systemInfoDialog_ && !aboutDialog_ && !updateDialog_ && previewOnTopWish_)
        previewDialog_->setOnTop(true);
}

void TrayIcon::showAbout()
{
    // Done even when an open dialog is only refocused.
    takePreviewOffTop();
    if (aboutDialog_) {
        focus(aboutDialog_);
        return;
    }
    // Nothing is connected for closing. checkAboutClosed, run after each event pass, deletes the
    // dialog once it is hidden.
    aboutDialog_ = new AboutDialog(QStringLiteral("sdk"));
    aboutDialog_->show();
}

void TrayIcon::showDeviceInfo()
{
    // With no device the entry does nothing, even though setIconEnabled has enabled it.
    if (!device_)
        return;
    takePreviewOffTop();
    if (systemInfoDialog_) {
        focus(systemInfoDialog_);
        return;
    }
    // A null result shows nothing and leaves the pointer null, so the next trigger tries again.
    systemInfoDialog_ = windows_->createSystemInfoDialog(deviceDetection_, device_, renderer_);
    if (systemInfoDialog_)
        systemInfoDialog_->show();
}

void TrayIcon::showUpdateDialog()
{
    takePreviewOffTop();
    if (updateDialog_) {
        focus(updateDialog_);
        return;
    }
    updateDialog_ = windows_->createUpdateDialog(device_, client_.api, client_.apiName);
    if (!updateDialog_) {
        // A checkable action checks itself on trigger before this slot runs, so a failed creation
        // must clear the check.
        updateAction_->setChecked(false);
        return;
    }
    updateDialog_->show();
    updateAction_->setChecked(true);
    // A reject, from the toggle, closeUpdateDialog or the dialog itself, clears the check through
    // updateDialogClosed.
    connect(updateDialog_, &QDialog::rejected, this, &TrayIcon::updateDialogClosed);
}

void TrayIcon::closeUpdateDialog()
{
    if (updateDialog_)
        updateDialog_->reject();
}

void TrayIcon::toggleUpdateDialog()
{
    // If the dialog is shown, the entry closes it; otherwise showUpdateDialog handles both the
    // missing and the hidden dialog.
    if (updateDialog_ && !updateDialog_->isHidden()) {
        updateDialog_->reject();
        return;
    }
    showUpdateDialog();
}

void TrayIcon::updateDialogClosed()
{
    updateAction_->setChecked(false);
}

void TrayIcon::checkDeviceInfoClosed()
{
    // Runs after each event pass, and restores the preview's on-top state only when a dialog was
    // actually deleted.
    if (deleteWhenHidden(systemInfoDialog_))
        restorePreviewOnTop();
}

void TrayIcon::checkAboutClosed()
{
    if (deleteWhenHidden(aboutDialog_))
        restorePreviewOnTop();
}

void TrayIcon::checkUpdateDialogClosed()
{
    if (deleteWhenHidden(updateDialog_))
        restorePreviewOnTop();
}

void TrayIcon::onDeviceRecovered()
{
    // Queued rather than shown directly, so that it keeps the spacing from any earlier balloon.
    queueMessage(QString::fromLatin1(product_facts::productName) + QStringLiteral(" Reconnected"),
                 QStringLiteral("The SLM device was reconnected."), QSystemTrayIcon::Information);
    setIconEnabled();
}

void TrayIcon::onDeviceLost()
{
    // Only the image is greyed; the menu entries stay enabled.
    setIconDisabled();
    // Rejecting hides the preview and clears its check through previewWindowClosed, but keeps the
    // dialog for when the device returns.
    if (previewDialog_)
        previewDialog_->dialog()->reject();
    queueMessage(QString::fromLatin1(product_facts::productName) + QStringLiteral(" Disconnected"),
                 QStringLiteral("The SLM device was disconnected. Please reconnect it."), QSystemTrayIcon::Critical);
}

void TrayIcon::endDialogs()
{
    // Each call lets one kind of waiting loop return, so the main thread reaches the main loop
    // again.
    CloseDeviceSelection();
    answer_message_boxes_at_termination();
    cancel_dialogs_at_termination();
}

void TrayIcon::quit()
{
    endDialogs();
    // Called only after the dialogs have been ended, so the main thread is not left inside a modal
    // loop.
    quitHook_();
}
