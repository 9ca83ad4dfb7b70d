#pragma once
// Showing a notification through the desktop's notification service, from a program without Qt.

#include <cstdint>
#include <string>

#include "watch/notification.h"

struct sd_bus;

namespace tovalen::watch {

/// The command line's way to the notification service: a connection to the user's session bus with sd-bus,
/// which libsystemd provides. libsystemd is opened when the first Notifier is made, not when the program
/// starts, so commands that announce nothing never load it. Make one, check Problem(), then Send().
class Notifier {
public:
    /// Connects to the session bus at DBUS_SESSION_BUS_ADDRESS or, where that is unset (as under cron), at
    /// the bus of the user's login session, $XDG_RUNTIME_DIR/bus or /run/user/<uid>/bus.
    Notifier();
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    /// Empty when connected; else one line saying why nothing can be sent, such as "no session bus at ...".
    const std::string& Problem() const { return m_problem; }

    /// What Send did.
    struct Sent {
        std::uint32_t id = 0; ///< the service's id of the notification; 0 when none was shown
        std::string problem;  ///< empty when shown, else one line saying why not
    };

    /// Shows `notification`: one Notify call, the body escaped as markup where the service asks for that.
    /// Waits for the service's answer, at most 10 seconds.
    Sent Send(const Notification& notification);

private:
    sd_bus* m_bus = nullptr;
    std::string m_problem;
};

} // namespace tovalen::watch
