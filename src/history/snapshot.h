#pragma once
// The values the history store takes and gives back: one refresh of a board as a snapshot of its rows, and
// one keyword's place in the snapshots that hold it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_row.h"

namespace tovalen::history {

/// Where a snapshot's rows came from. The numbers are what the file stores.
enum class Source { OldSitePage = 1, TodaySite = 2 };

/// One refresh of one board that yielded rows.
struct Snapshot {
    int boardId = 0;
    std::string tab; ///< the today's-site tab that served the rows, or ""
    Source source = Source::OldSitePage;
    std::chrono::sys_seconds fetchedAt{};
    std::optional<std::int64_t> siteUpdateTime; ///< the site's own update time (Unix seconds), if it gave one
    /// The rows as the board gave them. The store keeps a rank as its number (0 for the pinned item; a rank
    /// that is not a number becomes the row's place among the ranked rows) and an index as its number (left
    /// out when it is not one); the rows' other texts are not stored.
    std::vector<boards::BoardRow> entries;
};

/// One snapshot that holds the keyword looked up.
struct HistoryPoint {
    std::chrono::sys_seconds fetchedAt{};
    int boardId = 0;
    int rank = 0; ///< 0 for the pinned item
    boards::Mark mark = boards::Mark::None;
    std::optional<std::int64_t> searchIndex;
    boards::Trend trend = boards::Trend::None;
    /// The board was recorded without the keyword between its previous point on that board and this one: it
    /// left the list and came back. False for its first point on a board.
    bool afterAbsence = false;

    friend bool operator==(const HistoryPoint&, const HistoryPoint&) = default;
};

/// A keyword's history in a few figures.
struct HistorySummary {
    int snapshots = 0; ///< snapshots that hold the keyword; 0 when it has no history
    std::chrono::sys_seconds firstSeen{};
    std::chrono::sys_seconds lastSeen{};
    std::optional<int> bestRank; ///< the best (lowest) rank; empty when it was only ever pinned
    bool pinned = false;         ///< it was the pinned item at least once

    friend bool operator==(const HistorySummary&, const HistorySummary&) = default;
};

/// A page's rank text as a number: "1" -> 1; empty for anything but 1 to 9 digits.
std::optional<int> ParseRank(std::string_view text);
/// A page's search index as a number: digits only, at most 18 of them; empty otherwise (also for "").
std::optional<std::int64_t> ParseSearchIndex(std::string_view text);

} // namespace tovalen::history
