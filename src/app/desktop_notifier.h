#pragma once
// DesktopNotifier: the window's way to the desktop's notification service, over QtDBus.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include <QObject>
#include <QString>

#include "watch/notification.h"

class QDBusPendingCallWatcher;

namespace tovalen::app {

/// Shows the announcements of new matches through org.freedesktop.Notifications on the session bus, and says
/// when one of them is clicked. Every call is asynchronous: the UI thread never waits for the service. Make
/// one, connect its signals, then Send(); nothing touches the bus before the first Send. Use it on the UI
/// thread.
class DesktopNotifier final : public QObject {
    Q_OBJECT
public:
    /// Called on the UI thread when an announcement was not shown (no session bus, no service, an error);
    /// `why` is one line.
    using NotShown = std::function<void(const QString& why)>;

    explicit DesktopNotifier(QObject* parent = nullptr);

    /// Sends `notification`, which announces new matches on board `boardId`, in one Notify call; its body is
    /// escaped as markup where the service's capabilities ask for that. `notShown` runs later (or at once
    /// without a bus) when it was not shown.
    void Send(const watch::Notification& notification, int boardId, NotShown notShown);

signals:
    /// The user clicked one of our notifications (its default action): it announced board `boardId`.
    void activated(int boardId);

private slots:
    // QtDBus connects signals of the bus by slot name only.
    void OnActionInvoked(uint id, const QString& actionKey);
    void OnNotificationClosed(uint id, uint reason);

private:
    struct Pending {
        watch::Notification notification;
        int boardId = 0;
        NotShown notShown;
    };
    enum class Capabilities { Unknown, Asking, Known };

    void AskCapabilities();
    void Notify(const Pending& pending);
    void Fail(const Pending& pending, const QString& why);

    Capabilities m_capabilities = Capabilities::Unknown;
    bool m_markup = false;
    bool m_listening = false;
    /// Announcements waiting for the service's capabilities.
    std::deque<Pending> m_waiting;
    /// The boards of the notifications the service is showing, by its ids.
    std::map<quint32, int> m_shownBoards;
};

} // namespace tovalen::app
