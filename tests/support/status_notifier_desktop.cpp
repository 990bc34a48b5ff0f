/*
 * Acts as a desktop's tray side on a given bus: a watcher object is exported on a private,
 * uniquely named connection and then moved to a thread of its own, so the process's registration
 * calls are answered while the test thread is blocked elsewhere. The host methods make blocking or
 * fire-and-forget calls on the same connection from the caller's thread, and decode the replies: a
 * dbusmenu layout into a tree of entries, and icon pixmaps into images. The destructor must
 * withdraw the service and bring the watcher back to the calling thread before that thread stops.
 */
#include "status_notifier_desktop.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// A layout node is a structure of id, property map and an array of variants, each wrapping another
// node, so children are read recursively. An absent label or type reads as empty; an absent
// enabled or visible counts as true.
dbus_menu_entry readMenuEntry(const QDBusArgument& layout)
{
    dbus_menu_entry entry;
    QVariantMap properties;
    layout.beginStructure();
    layout >> entry.id >> properties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        entry.children.push_back(readMenuEntry(qvariant_cast<QDBusArgument>(child.variant())));
    }
    layout.endArray();
    layout.endStructure();
    entry.label = properties.value(QStringLiteral("label")).toString();
    entry.type = properties.value(QStringLiteral("type")).toString();
    entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    entry.visible = properties.value(QStringLiteral("visible"), true).toBool();
    return entry;
}

// The pictures of an a(iiay): width, height and ARGB32 in network byte order.
std::vector<QImage> readPixmaps(const QDBusArgument& pixmaps)
{
    std::vector<QImage> images;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        pixmaps.beginStructure();
        pixmaps >> width >> height >> bytes;
        pixmaps.endStructure();
        // Entries with a non-positive size or the wrong byte count are skipped; a 2x3 picture, for
        // example, needs exactly 24 bytes.
        if (width <= 0 || height <= 0 || bytes.size() != width * height * 4)
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto* argb = reinterpret_cast<const uchar*>(bytes.constData()) + (y * width + x) * 4;
                // Each pixel arrives as A, R, G, B, so the alpha byte comes first but goes last to
                // qRgba.
                image.setPixel(x, y, qRgba(argb[1], argb[2], argb[3], argb[0]));
            }
        images.push_back(image);
    }
    pixmaps.endArray();
    return images;
}

} // namespace

// The watcher as the bus sees it; its calls are served on the desktop's thread.
class status_notifier_watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    // The list is appended to on the watcher's thread and read from the test's thread through
    // items(), hence the lock.
    QStringList registeredItems() const
    {
        const QMutexLocker lock(&mutex_);
        return items_;
    }
    bool hostRegistered() const { return host_; }
    int protocolVersion() const { return 0; }

public slots:
    // Every call appends, so a service that registers twice is listed twice; nothing ever removes
    // an entry.
    void RegisterStatusNotifierItem(const QString& service)
    {
        {
            const QMutexLocker lock(&mutex_);
            items_.append(service);
        }
        emit StatusNotifierItemRegistered(service);
    }
    // The host's name is ignored; any registration sets the flag, which is atomic because the bus
    // reads it from another thread.
    void RegisterStatusNotifierHost(const QString&)
    {
        host_ = true;
        emit StatusNotifierHostRegistered();
    }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    mutable QMutex mutex_;
    QStringList items_;
    std::atomic<bool> host_{false};
};

namespace {

QString connectionName()
{
    // The counter gives each desktop its own connection name, so two desktops never share one
    // connection.
    static std::atomic<int> made{0};
    return QStringLiteral("status-notifier-desktop-%1").arg(++made);
}

} // namespace

status_notifier_desktop::status_notifier_desktop(const std::string& address)
    : name_(connectionName()),
      bus_(QDBusConnection::connectToBus(QString::fromStdString(address), name_)),
      watcher_(std::make_unique<status_notifier_watcher>())
{
    // Any failed step leaves ready_ false, and the later steps are then not tried.
    ready_ = bus_.isConnected() &&
             bus_.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher_.get(),
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                     QDBusConnection::ExportAllProperties) &&
             bus_.registerService(watcherService);
    // With what the registration gave it.
    watcher_->moveToThread(&thread_);
    // From here on, the watcher's slots and property reads run on this thread.
    thread_.start();
}

status_notifier_desktop::~status_notifier_desktop()
{
    // Withdrawing the name and object first stops new calls from reaching the watcher while it is
    // being moved and deleted.
    bus_.unregisterService(watcherService);
    bus_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    // Back to this thread, where its going is seen.
    QMetaObject::invokeMethod(
        watcher_.get(), [this, here = QThread::currentThread()] { watcher_->moveToThread(here); },
        Qt::BlockingQueuedConnection);
    // The thread is stopped only after the watcher has left it; the watcher is then deleted on the
    // caller's thread, and the named connection is dropped last.
    thread_.quit();
    thread_.wait();
    watcher_.reset();
    QDBusConnection::disconnectFromBus(name_);
}

void status_notifier_desktop::start_host()
{
    // On the watcher's thread, where its announcement is relayed.
    QMetaObject::invokeMethod(
        watcher_.get(), [this] { watcher_->RegisterStatusNotifierHost(QStringLiteral("org.kde.StatusNotifierHost-1")); },
        Qt::BlockingQueuedConnection);
}

QStringList status_notifier_desktop::items() const
{
    return watcher_->registeredItems();
}

QVariantMap status_notifier_desktop::properties(const QString& item)
{
    // Properties.GetAll for the item interface, sent as a blocking call from the caller's thread.
    QDBusMessage question = QDBusMessage::createMethodCall(
        item, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    question << itemInterface;
    const QDBusMessage answer = bus_.call(question);
    // An error reply, or a reply with no arguments, gives an empty map.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(answer.arguments().at(0));
}

QString status_notifier_desktop::menu_path(const QString& item)
{
    // Empty when the item has no Menu property or it holds no object path; both menu methods then
    // give up.
    return properties(item).value(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
}

std::optional<dbus_menu_entry> status_notifier_desktop::open_menu(const QString& item)
{
    const QString path = menu_path(item);
    if (path.isEmpty())
        return std::nullopt;
    QDBusMessage aboutToShow = QDBusMessage::createMethodCall(item, path, menuInterface, QStringLiteral("AboutToShow"));
    // Id 0 is the menu's root.
    aboutToShow << 0;
    if (bus_.call(aboutToShow).type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    QDBusMessage getLayout = QDBusMessage::createMethodCall(item, path, menuInterface, QStringLiteral("GetLayout"));
    // From the root, to unlimited depth (-1), with every property (an empty filter). The reply
    // carries a revision and then the layout, hence two arguments and the second one read.
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = bus_.call(getLayout);
    if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() != 2)
        return std::nullopt;
    return readMenuEntry(qvariant_cast<QDBusArgument>(layout.arguments().at(1)));
}

bool status_notifier_desktop::click(const QString& item, int id)
{
    const QString path = menu_path(item);
    if (path.isEmpty())
        return false;
    QDBusMessage event = QDBusMessage::createMethodCall(item, path, menuInterface, QStringLiteral("Event"));
    // Event takes the entry id, the event name, a variant of data (here an empty string) and a
    // timestamp of 0; it is sent without waiting, so true only means it went out.
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString())) << 0u;
    return bus_.send(event);
}

bool status_notifier_desktop::activate(const QString& item, int x, int y)
{
    QDBusMessage click = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"), itemInterface,
                                                        QStringLiteral("Activate"));
    // Also sent without waiting for the item's answer.
    click << x << y;
    return bus_.send(click);
}

// Largest by width: a null image has width 0, so any decoded picture replaces it, and of equal
// widths the first one stays.
QImage largest_icon_pixmap(const QVariantMap& properties)
{
    const QVariant pixmaps = properties.value(QStringLiteral("IconPixmap"));
    if (!pixmaps.canConvert<QDBusArgument>())
        return {};
    QImage largest;
    for (const QImage& image : readPixmaps(qvariant_cast<QDBusArgument>(pixmaps)))
        if (image.width() > largest.width())
            largest = image;
    return largest;
}

QString tool_tip_title(const QVariantMap& properties)
{
    const QVariant toolTip = properties.value(QStringLiteral("ToolTip"));
    // ToolTip is a structure of icon name, pixmaps, title and description; the pixmaps are read
    // only to step past them to the title.
    if (!toolTip.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument fields = qvariant_cast<QDBusArgument>(toolTip);
    QString iconName, title, description;
    fields.beginStructure();
    fields >> iconName;
    readPixmaps(fields);
    fields >> title >> description;
    fields.endStructure();
    return title;
}

#include "status_notifier_desktop.moc"
