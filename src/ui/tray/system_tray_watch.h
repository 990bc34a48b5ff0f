#pragma once
// Whether the desktop has a system tray for the tray icon, and the moment
// one starts: an XEmbed tray (the owner of _NET_SYSTEM_TRAY_Sn on the X
// screen) or a StatusNotifierItem host (registered with the session bus's
// org.kde.StatusNotifierWatcher). Qt decides when an icon is made whether
// it goes to a host, and never moves it to one that starts later, so the
// tray makes its icon once one of them is there.

#include <QObject>

#include <memory>

class SystemTrayWatch : public QObject {
    Q_OBJECT

public:
    // Whether a tray is there now.
    virtual bool present() = 0;

signals:
    // A tray has started.
    void appeared();
};

// The trays of the process's X display and of its session bus.
std::unique_ptr<SystemTrayWatch> desktopSystemTrayWatch();
