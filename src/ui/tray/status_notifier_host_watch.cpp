/*
 * Learns whether a StatusNotifierItem host exists in two ways. At start-up, present() asks
 * synchronously, first whether anyone owns the watcher's bus name and then for the watcher's
 * IsStatusNotifierHostRegistered property. After that, askWatcher reacts when the watcher
 * registers on the bus or announces a new host: it asks for the same property without blocking and
 * emits appeared when the answer is true. Without a connected session bus nothing is asked, and
 * present() returns false.
 */
#include "status_notifier_host_watch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
// As long as the process waits for the session bus itself at start-up.
constexpr int answerPatienceMs = 1000;
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// A standard Properties.Get call. Its arguments are the interface, whose name here equals the
// service name, and the property.
QDBusMessage hostRegisteredQuestion()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    return question;
}

bool saysRegistered(const QDBusPendingReply<QDBusVariant>& reply)
{
    // An error reply, a timeout or a value that is not true all count as no host.
    return reply.isValid() && reply.value().variant().toBool();
}

} // namespace

StatusNotifierHostWatch::StatusNotifierHostWatch()
    : bus_(QDBusConnection::sessionBus()),
      watcherStarts_(watcherService, bus_, QDBusServiceWatcher::WatchForRegistration)
{
    if (!bus_.isConnected())
        return;
    // This covers a watcher that starts after this object; the signal connected below covers a
    // host that registers with a watcher already running.
    connect(&watcherStarts_, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierHostWatch::askWatcher);
    // From whichever connection holds the watcher's name.
    bus_.connect(QString(), watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(askWatcher()));
}

bool StatusNotifierHostWatch::present()
{
    if (!bus_.isConnected())
        return false;
    QDBusMessage watcherThere = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    watcherThere << watcherService;
    // Asked at start-up: a watcher that does not answer is taken for none,
    // and its signal tells of a host later.
    const QDBusReply<bool> owned = bus_.call(watcherThere, QDBus::Block, answerPatienceMs);
    // A failed call and an unowned name both mean there is no watcher, and so no host.
    if (!owned.isValid() || !owned.value())
        return false;
    return saysRegistered(bus_.call(hostRegisteredQuestion(), QDBus::Block, answerPatienceMs));
}

void StatusNotifierHostWatch::askWatcher()
{
    // The call watcher is a child of this object, so it is freed with the object even when no
    // answer comes. When an answer does come, the lambda frees it through deleteLater.
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(hostRegisteredQuestion()), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        // Only a true answer emits. A false answer or an error emits nothing, and the next watcher
        // signal asks again.
        if (saysRegistered(*call))
            emit appeared();
    });
}
