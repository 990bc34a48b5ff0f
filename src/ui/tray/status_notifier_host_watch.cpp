#include "status_notifier_host_watch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

QDBusMessage hostRegisteredQuestion()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    return question;
}

bool saysRegistered(const QDBusPendingReply<QDBusVariant>& reply)
{
    return reply.isValid() && reply.value().variant().toBool();
}

} // namespace

StatusNotifierHostWatch::StatusNotifierHostWatch()
    : bus_(QDBusConnection::sessionBus()),
      watcherStarts_(watcherService, bus_, QDBusServiceWatcher::WatchForRegistration)
{
    if (!bus_.isConnected())
        return;
    connect(&watcherStarts_, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierHostWatch::askWatcher);
    // From whichever connection holds the watcher's name.
    bus_.connect(QString(), watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(askWatcher()));
}

bool StatusNotifierHostWatch::present()
{
    if (!bus_.isConnected() || !bus_.interface()->isServiceRegistered(watcherService))
        return false;
    return saysRegistered(bus_.call(hostRegisteredQuestion()));
}

void StatusNotifierHostWatch::askWatcher()
{
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(hostRegisteredQuestion()), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (saysRegistered(*call))
            emit appeared();
    });
}
