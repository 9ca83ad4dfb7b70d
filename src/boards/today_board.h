#pragma once
// Today's ranking site: the data island in its board pages and the JSON of its board endpoint, read into
// rows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_row.h"

namespace tovalen::boards {

/// One board of today's ranking site as its JSON describes it.
struct TodayBoard {
    std::string tab;            ///< the board's tab ("realtime", ...), or "" when the JSON names none
    std::string updateTime;     ///< Unix seconds as text, or ""
    std::vector<BoardRow> rows; ///< the pinned items first, then the ranked items in the JSON's order
};

/// The JSON text of the page's data island, from behind "<!--s-data:" up to the next "-->" (or to the end
/// of the page when the comment is never closed); nullopt when the page holds no island.
std::optional<std::string_view> FindDataIsland(std::string_view page);

/// Reads a board from the island or the endpoint's JSON: `{"data":{"cards":[{"typeName", "updateTime",
/// "content":[items], "topContent":[items]}]}}`, whose items have `word`, `index` (0-based), `hotScore`,
/// `hotTag`, `hotChange`, `desc` and `url`. The mobile layout, whose ranked items sit one level deeper
/// (`content[0].content`), is read too. Unknown fields are ignored and a missing one leaves its cell empty.
/// nullopt when the text is not valid JSON (UTF-8) or has no `data.cards[0]` object.
std::optional<TodayBoard> ReadTodayBoard(std::string_view json);

} // namespace tovalen::boards
