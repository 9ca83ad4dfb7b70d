#pragma once
// The desktop notification that announces new matches, in the shape of the freedesktop notification
// service's Notify call; the command line sends it with sd-bus, the window with QtDBus.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "watch/watch_matcher.h"

namespace tovalen::watch {

/// The bus name, object path and interface of the desktop's notification service.
inline constexpr std::string_view NotificationService = "org.freedesktop.Notifications";
inline constexpr std::string_view NotificationPath = "/org/freedesktop/Notifications";

/// The action a click on the notification itself sends back (signal ActionInvoked), where the service supports
/// actions.
inline constexpr std::string_view DefaultAction = "default";

/// The arguments of one Notify call (signature "susssasa{sv}i"): app_name, replaces_id (0), app_icon,
/// summary, body, actions, hints (every value a string) and expire_timeout.
struct Notification {
    std::string appName = "Tovalen";
    std::string appIcon = "tovalen"; ///< the icon the package installs
    std::string summary;             ///< the board
    /// Plain text, one line per announced keyword: "3. keyword". Send MarkupEscaped(body) when the service's
    /// capabilities (GetCapabilities) include "body-markup", else the body as it is.
    std::string body;
    /// Pairs of action key and label.
    std::vector<std::string> actions{std::string(DefaultAction), "查看"};
    /// "desktop-entry" names the desktop file, so the service shows the program's name and icon.
    std::vector<std::pair<std::string, std::string>> hints{{"desktop-entry", "tovalen"}};
    std::int32_t expireTimeout = -1; ///< milliseconds; -1 leaves it to the service

    friend bool operator==(const Notification&, const Notification&) = default;
};

/// The notification that announces `fresh` (as AnnouncedWords::TakeNew returned them) on the board named
/// `boardLabel`: the board as summary, each keyword once with its rank, in the order of `fresh`.
Notification AnnouncementFor(std::string_view boardLabel, std::span<const Match> fresh);

/// `text` with &, < and > written as entities, for a service that reads the body as markup.
std::string MarkupEscaped(std::string_view text);

} // namespace tovalen::watch
