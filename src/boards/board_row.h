#pragma once
// One ranked keyword of a board as a value, whichever source it came from: the list shows it, the command line
// prints it and the history keeps it.

#include <optional>
#include <string>
#include <string_view>

namespace tovalen::boards {

/// The mark in the third column. The numbers are what the history file stores.
enum class Mark { None = 0, New = 1, Hot = 2 };

/// The trend in the fifth column; None when the source says nothing of it. The numbers are what the history
/// file stores.
enum class Trend { None = 0, Same = 1, Up = 2, Down = 3 };

/// The rank text of the pinned item of today's site, which has no rank of its own.
inline constexpr std::string_view PinnedRank = "置顶";

/// One row of a board. Texts are UTF-8.
struct BoardRow {
    std::string rank; ///< "1", "2", ... as the source gives it; PinnedRank for the pinned item
    std::string keyword;
    Mark mark = Mark::None;
    std::string index; ///< search index, digits as the page gives them, or ""
    Trend trend = Trend::None;
    bool pinned = false;
    // Initialised, so that a row written out as {rank, keyword, mark, index, trend} needs neither.
    std::string desc{}; ///< today's site: the item's description, or ""
    std::string url{};  ///< today's site: the item's own address, or ""
    /// The rank in the snapshot that the trend was worked out from, when the history gave the trend; empty
    /// when the row was not ranked there or the trend is the source's own.
    std::optional<int> previousRank{};

    friend bool operator==(const BoardRow&, const BoardRow&) = default;
};

/// Where the rows of a refresh came from.
enum class RowSource {
    None,          ///< no rows
    OldSitePage,   ///< the board's page on the old site, read by the row and trend patterns
    TodayIsland,   ///< the data island of the page that came back from today's site
    TodayEndpoint, ///< the JSON endpoint of today's site
};

} // namespace tovalen::boards
