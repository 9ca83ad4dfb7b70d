#include "watch/notification.h"

#include <algorithm>
#include <set>

namespace tovalen::watch {

Notification AnnouncementFor(std::string_view boardLabel, std::span<const Match> fresh) {
    Notification notification;
    notification.summary = std::string(boardLabel);
    // A row that holds two watched words is one line.
    std::set<std::size_t> rows;
    for (const Match& match : fresh) {
        if (!rows.insert(match.row).second)
            continue;
        if (!notification.body.empty())
            notification.body += '\n';
        const bool number = !match.rank.empty() && std::all_of(match.rank.begin(), match.rank.end(),
                                                               [](char c) { return c >= '0' && c <= '9'; });
        // "3. keyword"; the pinned item's rank is a word ("置顶 keyword").
        if (!match.rank.empty()) {
            notification.body += match.rank;
            notification.body += number ? ". " : " ";
        }
        // One line per keyword, whatever line breaks a keyword holds.
        std::string keyword = match.keyword;
        std::replace_if(
            keyword.begin(), keyword.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        notification.body += keyword;
    }
    return notification;
}

std::string MarkupEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace tovalen::watch
