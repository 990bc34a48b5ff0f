#pragma once
// The tray icon: the process's one permanent piece of user interface. It
// lives on the main thread; every slot runs there, inside the main loop's
// event passes. Other threads reach it only through the signals ending in
// "ThreadSafe", deviceLost/deviceRecovered, setClientFacts and quitHook.

#include "edid_device_library/device_records.h"
#include "quit_hook.h"
#include "system_tray_watch.h"
#include "tray_windows.h"

#include <QIcon>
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
#include <optional>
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

    // What the client's configuration message said about it.
    struct ClientFacts {
        int instance = -1;
        int apiId = -1;
        std::string api;
        std::string apiName;
    };

    // What tests replace; an empty field takes the process's own.
    struct Seams {
        std::unique_ptr<TrayWindows> windows;
        // The steady clock in nanoseconds, for the balloon spacing.
        std::function<int64_t()> steadyNanoseconds;
        std::function<void(const Message&)> showBalloon;
        std::unique_ptr<SystemTrayWatch> trayWatch;
    };

    explicit TrayIcon(const QString& toolTip, Seams seams = {});
    ~TrayIcon() override;

    void setManager(SLMManager* manager);
    void setRenderer(SLMRenderer* renderer);
    void setIconEnabled();
    void setIconDisabled();

    // Main thread only: the device that start-up chose (null for none) and
    // the detection it came from, shown in the tool tip and reported on by
    // "System Info".
    void setDevice(const DeviceDetectionHandle& detection, const DeviceInfo* device);
    // Any thread: the client's facts from its configuration message, stored
    // and shown in the tool tip on the main thread.
    void setClientFacts(int clientInstance, int clientApiId, std::string clientApi, std::string clientApiName);
    // Main thread only: the facts of the last configuration message.
    const ClientFacts& clientFacts() const { return client_; }

    // The icon in the tray, with its tool tip and its menu; null while the
    // desktop has no tray: it is made once one starts.
    const QSystemTrayIcon* systemTrayIcon() const { return systemTrayIcon_ ? &*systemTrayIcon_ : nullptr; }
    // What "Close SLM Window" calls; installed and withdrawn by serving.
    QuitHook& quitHook() { return quitHook_; }
    // Main thread only, at every ordered end (the client's quit, "Close SLM
    // Window", SIGTERM): lets the main thread out of the loops that wait for
    // the user, so that it comes back to the main loop and the shut-down.
    // Closes the device selection dialog, answers the message boxes and
    // cancels the other modal dialogs as their Cancel does, those open now
    // and those that open later.
    void endDialogs();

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

private:
    void buildContextMenu();
    void setIconImage(const QString& resource);
    void setToolTip(const QString& text);
    void showInSystemTray();
    void waitForSystemTray();
    void systemTrayAppeared();
    void updateToolTip();
    void showNextMessage();
    void takePreviewOffTop();
    void restorePreviewOnTop();

    std::optional<QSystemTrayIcon> systemTrayIcon_;
    QMenu contextMenu_;
    // What the icon shows, also while there is none.
    QIcon iconImage_;
    QString toolTip_;
    QAction* systemInfoAction_ = nullptr;
    QAction* previewAction_ = nullptr;
    QAction* updateAction_ = nullptr;
    SLMManager* manager_ = nullptr;
    SLMRenderer* renderer_ = nullptr;
    TrayPreview* previewDialog_ = nullptr;
    QDialog* systemInfoDialog_ = nullptr;
    AboutDialog* aboutDialog_ = nullptr;
    QDialog* updateDialog_ = nullptr;
    bool propertiesButtonVisible_ = false;
    bool zernikeButtonVisible_ = false;
    bool wavefrontCompensationButtonVisible_ = false;
    bool previewOnTopWish_ = false;
    DeviceDetectionHandle deviceDetection_{};
    const DeviceInfo* device_ = nullptr;
    QString toolTipBase_;
    ClientFacts client_;
    QList<Message> messages_;
    // Steady clock, nanoseconds; 0 until the first balloon was shown.
    int64_t lastMessageTime_ = 0;
    QuitHook quitHook_;
    std::unique_ptr<TrayWindows> windows_;
    std::function<int64_t()> steadyNanoseconds_;
    std::function<void(const Message&)> showBalloon_;
    // Shows a balloon that had to wait once its spacing has passed.
    QTimer messageTimer_;
    std::unique_ptr<SystemTrayWatch> trayWatch_;
};
