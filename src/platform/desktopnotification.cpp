#include "platform/desktopnotification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace platform {

bool ShowDesktopNotification(const QString &title, const QString &text, int timeoutMs)
{
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    call << QCoreApplication::applicationName() << uint(0) << QStringLiteral("ostrivo") << title << text
         << QStringList() << QVariantMap() << qint32(timeoutMs);
    // Not waited for: the answer (the notification's number) is of no use here.
    return bus.send(call);
}

} // namespace platform
