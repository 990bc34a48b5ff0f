#pragma once
// The tray icon: the process's one permanent piece of user interface. It
// lives on the main thread; every slot runs there, inside the main loop's
// event passes. Other threads reach it only through the signals ending in
// "ThreadSafe", deviceLost/deviceRecovered, setClientFacts and quitHook.

#include "edid_device_library/device_records.h"
#include "quit_hook.h"
#include "tray_windows.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AboutDialog;
class QAction;
class QDialog;

class TrayIcon : public QObject {
    Q_OBJECT

public:
    struct Message {
        QString title;
        QString text;
        QSystemTrayIcon::MessageIcon icon;
    };

    // What tests replace; an empty field takes the process's own.
    struct Seams {
        std::unique_ptr<TrayWindows> windows;
        // The steady clock in nanoseconds, for the balloon spacing.
        std::function<int64_t()> steadyNanoseconds;
        std::function<void(const Message&)> showBalloon;
    };

    explicit TrayIcon(const QString& toolTip, Seams seams = {});
    ~TrayIcon() override;

    void setManager(SLMManager* manager);
    void setRenderer(SLMRenderer* renderer);
    void setIconEnabled();
    void setIconDisabled();

    // Main thread only; start-up calls it after writing deviceDetection and device.
    void updateToolTip();
    // Any thread: the client's facts from its configuration message, stored
    // and shown in the tool tip on the main thread.
    void setClientFacts(int clientInstance, int clientApiId, std::string clientApi, std::string clientApiName);

    void queueMessage(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon);

    // The main loop's checks after each event pass: delete a dialog once hidden.
    void checkDeviceInfoClosed();
    void checkAboutClosed();
    void checkUpdateDialogClosed();

    void destroyPreviewWindow();

signals:
    void deviceRecovered();
    void deviceLost();
    void showPreviewWindowThreadSafe();
    void closePreviewWindowThreadSafe();
    void setPreviewWindowSettingsThreadSafe(int flags, float zoom);
    void setPreviewWindowGeometryThreadSafe(QRect rect);
    void setPreviewWindowPropertiesButtonVisibleThreadSafe(bool visible);
    void setPreviewWindowZernikeButtonVisibleThreadSafe(bool visible);
    void setPreviewWindowWavefrontCompensationButtonVisibleThreadSafe(bool visible);

public slots:
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void showAbout();
    void showManual();
    void showDocumentation();
    void showDeviceInfo();
    void showUpdateDialog();
    void closeUpdateDialog();
    void toggleUpdateDialog();
    void updateDialogClosed();
    void showPreviewWindow();
    void closePreviewWindow();
    void togglePreviewWindow();
    void previewWindowClosed();
    void setPreviewWindowSettings(int flags, float zoom);
    void setPreviewWindowGeometry(QRect rect);
    void setPreviewWindowPropertiesButtonVisible(bool visible);
    void setPreviewWindowZernikeButtonVisible(bool visible);
    void setPreviewWindowWavefrontCompensationButtonVisible(bool visible);
    void onDeviceRecovered();
    void onDeviceLost();
    void quit();

public:
    QSystemTrayIcon systemTrayIcon;
    QMenu contextMenu;
    QAction* systemInfoAction = nullptr;
    QAction* previewAction = nullptr;
    QAction* updateAction = nullptr;
    SLMManager* manager = nullptr;
    SLMRenderer* renderer = nullptr;
    TrayPreview* previewDialog = nullptr;
    QDialog* systemInfoDialog = nullptr;
    AboutDialog* aboutDialog = nullptr;
    QDialog* updateDialog = nullptr;
    bool propertiesButtonVisible = false;
    bool zernikeButtonVisible = false;
    bool wavefrontCompensationButtonVisible = false;
    bool previewOnTopWish = false;
    // Written by start-up on the main thread.
    DeviceDetectionHandle deviceDetection{};
    const DeviceInfo* device = nullptr;
    QString toolTipBase;
    // The client's facts, written on the main thread by setClientFacts.
    int instance = -1;
    int apiId = -1;
    std::string api;
    std::string apiName;
    QList<Message> messages;
    // Steady clock, nanoseconds; 0 until the first balloon was shown.
    int64_t lastMessageTime = 0;
    int64_t messageCheckTime = 0;
    QuitHook quitHook;

private:
    void buildContextMenu();
    void showNextMessage();
    void takePreviewOffTop();
    void restorePreviewOnTop();

    std::unique_ptr<TrayWindows> windows;
    std::function<int64_t()> steadyNanoseconds;
    std::function<void(const Message&)> showBalloon;
    // Shows a balloon that had to wait once its spacing has passed.
    QTimer messageTimer;
};
