#pragma once
// A StatusNotifierItem host on the session bus: registered with the bus's
// org.kde.StatusNotifierWatcher, which Qt asks before it shows an icon
// through D-Bus. Both the watcher and a host may start after the process.

#include "system_tray_watch.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

class StatusNotifierHostWatch : public SystemTrayWatch {
    Q_OBJECT

public:
    StatusNotifierHostWatch();

    bool present() override;

private slots:
    // The watcher started or has a new host: asks it, without waiting, whether a host is there.
    void askWatcher();

private:
    QDBusConnection bus_;
    QDBusServiceWatcher watcherStarts_;
};
