#pragma once
// One ranked keyword of a board as a value, whichever source it came from.

#include <string>

namespace tovalen::boards {

/// The mark in the third column: "新" (new) or "热" (hot); "-" when none.
enum class Mark { None, New, Hot };

/// The trend in the fifth column: "▲" rising, "▼" falling, "-" steady; empty when the source says nothing.
enum class Trend { None, Up, Down, Same };

/// One row of a board. Texts are UTF-8.
struct BoardRow {
    std::string rank; ///< "1", "2", ... as the source gives it; "置顶" for the pinned item
    std::string keyword;
    Mark mark = Mark::None;
    std::string index; ///< search index, digits as the page gives them, or ""
    Trend trend = Trend::None;
    bool pinned = false;

    friend bool operator==(const BoardRow&, const BoardRow&) = default;
};

/// Where the rows of a refresh came from.
enum class RowSource {
    None,          ///< no rows
    DesignedPage,  ///< the board's own page, read by the row and trend patterns
    TodayIsland,   ///< the data island of the page that came back from today's site
    TodayEndpoint, ///< the JSON endpoint of today's site
};

} // namespace tovalen::boards
