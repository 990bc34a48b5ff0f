#pragma once
// The StatusNotifierItem side of a desktop (as KDE Plasma and Ubuntu's GNOME
// have it) on a session bus, for the tests of the process's tray icon there:
// the org.kde.StatusNotifierWatcher that items register with, served on a
// thread of its own so that the process never waits for the test; and a
// host, which the watcher announces once it starts, and which reads an
// item's properties, opens its menu (com.canonical.dbusmenu) and clicks
// its entries as a desktop's panel does. Needs a QCoreApplication.

#include <QDBusConnection>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// An entry of an item's menu, with the entries of its sub-menu.
struct dbus_menu_entry {
    int id = 0;
    QString label;
    // "separator", or empty for a standard entry.
    QString type;
    bool enabled = true;
    bool visible = true;
    std::vector<dbus_menu_entry> children;
};

class status_notifier_watcher;

class status_notifier_desktop {
public:
    // On the bus at `address`, without a host until start_host.
    explicit status_notifier_desktop(const std::string& address);
    status_notifier_desktop(const status_notifier_desktop&) = delete;
    status_notifier_desktop& operator=(const status_notifier_desktop&) = delete;
    ~status_notifier_desktop();

    // Whether the watcher serves under its name.
    bool ready() const { return ready_; }
    // The host starts: it registers with the watcher, which announces it.
    void start_host();
    // The bus names of the items registered so far.
    QStringList items() const;

    // The item's properties (org.kde.StatusNotifierItem); empty when they cannot be read.
    QVariantMap properties(const QString& item);
    // The item's menu as the host opens it: AboutToShow, then the whole
    // layout; nullopt when it cannot be read.
    std::optional<dbus_menu_entry> open_menu(const QString& item);
    // A click on an entry of the item's menu; false when it could not be sent.
    bool click(const QString& item, int id);
    // A click on the item's icon at (x, y) on the screen; false when it could not be sent.
    bool activate(const QString& item, int x, int y);

private:
    QString menu_path(const QString& item);

    QString name_;
    QDBusConnection bus_;
    QThread thread_;
    std::unique_ptr<status_notifier_watcher> watcher_;
    bool ready_ = false;
};

// The largest picture of an item's IconPixmap property; null when it has none.
QImage largest_icon_pixmap(const QVariantMap& properties);
// The title of an item's ToolTip property, which holds Qt's tool tip text.
QString tool_tip_title(const QVariantMap& properties);
