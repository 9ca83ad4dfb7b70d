#include "app/desktop_notifier.h"

#include <string_view>
#include <utility>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace tovalen::app {

using namespace Qt::StringLiterals;

namespace {

// The command line waits as long for the service.
constexpr int CallTimeoutMs = 10000;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Service() {
    return FromUtf8(watch::NotificationService);
}

QString ObjectPath() {
    return FromUtf8(watch::NotificationPath);
}

QString WhyNotShown(const QDBusError& error) {
    if (error.type() == QDBusError::ServiceUnknown)
        return u"no notification service on the session bus"_s;
    return error.name() + u": "_s + error.message();
}

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent) {}

void DesktopNotifier::Send(const watch::Notification& notification, int boardId, NotShown notShown) {
    Pending pending{notification, boardId, std::move(notShown)};
    // The first use connects to the bus: a local socket, done at once, or failing at once where there is none.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        const QDBusError error = bus.lastError();
        Fail(pending, u"no session bus"_s + (error.isValid() ? u" ("_s + error.message() + u")"_s : QString()));
        return;
    }
    if (!m_listening) {
        // From any sender: naming the service would make QtDBus ask the bus for its owner and wait for the
        // answer. Only the ids that the service gave us count.
        m_listening = bus.connect(QString(), ObjectPath(), Service(), u"ActionInvoked"_s, this,
                                  SLOT(OnActionInvoked(uint, QString))) &&
                      bus.connect(QString(), ObjectPath(), Service(), u"NotificationClosed"_s, this,
                                  SLOT(OnNotificationClosed(uint, uint)));
    }
    if (m_capabilities == Capabilities::Known) {
        Notify(pending);
        return;
    }
    m_waiting.push_back(std::move(pending));
    if (m_capabilities == Capabilities::Unknown)
        AskCapabilities();
}

void DesktopNotifier::AskCapabilities() {
    m_capabilities = Capabilities::Asking;
    const QDBusMessage call = QDBusMessage::createMethodCall(Service(), ObjectPath(), Service(), u"GetCapabilities"_s);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        std::deque<Pending> waiting;
        waiting.swap(m_waiting);
        const QDBusError::ErrorType error = reply.isError() ? reply.error().type() : QDBusError::NoError;
        if (error == QDBusError::ServiceUnknown || error == QDBusError::NoReply || error == QDBusError::Disconnected ||
            error == QDBusError::Timeout) {
            // Asked again with the next announcement: the service may have started by then.
            m_capabilities = Capabilities::Unknown;
            for (const Pending& pending : waiting)
                Fail(pending, WhyNotShown(reply.error()));
            return;
        }
        // A service that cannot say (the call is optional in older ones) gets plain text.
        m_markup = !reply.isError() && reply.value().contains(u"body-markup"_s);
        m_capabilities = Capabilities::Known;
        for (const Pending& pending : waiting)
            Notify(pending);
    });
}

void DesktopNotifier::Notify(const Pending& pending) {
    const watch::Notification& notification = pending.notification;
    QStringList actions;
    for (const std::string& action : notification.actions)
        actions.append(FromUtf8(action));
    QVariantMap hints;
    for (const auto& [key, value] : notification.hints)
        hints.insert(FromUtf8(key), FromUtf8(value));
    QDBusMessage call = QDBusMessage::createMethodCall(Service(), ObjectPath(), Service(), u"Notify"_s);
    call << FromUtf8(notification.appName) << quint32(0) << FromUtf8(notification.appIcon)
         << FromUtf8(notification.summary)
         << FromUtf8(m_markup ? watch::MarkupEscaped(notification.body) : notification.body) << actions << hints
         << qint32(notification.expireTimeout);

    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, pending](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<quint32> reply = *finished;
        if (reply.isError()) {
            // The service may be gone or replaced: its capabilities are asked again next time.
            m_capabilities = Capabilities::Unknown;
            Fail(pending, WhyNotShown(reply.error()));
            return;
        }
        m_shownBoards[reply.value()] = pending.boardId;
    });
}

void DesktopNotifier::Fail(const Pending& pending, const QString& why) {
    if (pending.notShown)
        pending.notShown(why);
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& actionKey) {
    const auto shown = m_shownBoards.find(id);
    if (shown != m_shownBoards.end() && actionKey == FromUtf8(watch::DefaultAction))
        emit activated(shown->second);
}

void DesktopNotifier::OnNotificationClosed(uint id, uint /*reason*/) {
    m_shownBoards.erase(id);
}

} // namespace tovalen::app
