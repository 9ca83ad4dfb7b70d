#pragma once
// Today's ranking site: the data island in its board pages and the JSON of its board endpoint, read into
// rows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_catalogue.h"
#include "boards/board_row.h"

namespace tovalen::boards {

/// A filter that an answer of today's site names as chosen: an entry of `data.tag[]`, whose `content[]` lists
/// the choices and `curIndex` picks one.
struct TodayFilter {
    std::string kind;      ///< its `typeName`: "category", "country", or another the program does not know
    std::string chosen;    ///< the chosen choice ("爱情", "全部类型")
    std::size_t index = 0; ///< its place among the choices, from 0

    friend bool operator==(const TodayFilter&, const TodayFilter&) = default;
};

/// One board of today's ranking site as its JSON describes it.
struct TodayBoard {
    std::string tab;            ///< the board's tab ("realtime", ...), or "" when the JSON names none
    std::string updateTime;     ///< Unix seconds as text, or ""
    std::vector<BoardRow> rows; ///< the pinned items first, then the ranked items in the JSON's order
    /// The filters the answer names with a chosen choice, in its order; an entry whose choice cannot be read
    /// (no list of texts, no `curIndex` inside it) names none.
    std::vector<TodayFilter> filters;
    /// The answer says `"success": false`: the site refused the request, and no list of it is read.
    bool refused = false;
    std::string errorMessage; ///< a refusal's `error.message`, or ""
};

/// The JSON text of the page's data island, from behind "<!--s-data:" up to the next "-->" (or to the end
/// of the page when the comment is never closed); nullopt when the page holds no island.
std::optional<std::string_view> FindDataIsland(std::string_view page);

/// Reads a board from the island or the endpoint's JSON: `{"success", "data":{"cards":[{"typeName",
/// "updateTime", "content":[items], "topContent":[items]}], "tag":[filters]}, "error":{"message"}}`, whose
/// items have `word`, `index` (0-based), `hotScore`, `hotTag`, `hotChange`, `desc` and `url`. The mobile
/// layout, whose ranked items sit one level deeper (`content[0].content`), is read too. Unknown fields are
/// ignored and a missing one leaves its cell empty; so does a number too large for its field (an `index` of
/// 1e30 leaves the rank empty, a `hotScore` of more than 64 bits keeps its digits as the search index).
/// Sponsored entries (a negative `index`, or a `brandInfo`) are never rows. nullopt when the text is not valid
/// JSON (UTF-8), or has no `data.cards[0]` object and is no refusal.
std::optional<TodayBoard> ReadTodayBoard(std::string_view json);

/// Whether `board` is the list of `successor`: its tab is the successor's and every filter it names as
/// chosen is the successor's own, or, for a kind the successor does not narrow, the list's whole ("全部…",
/// or the first choice). Filters of other kinds are ignored. With `filtersNamed`, a filtered successor also
/// needs the answer to name each of its filters as chosen: a page that says nothing of its filters may be the
/// whole list. A refused answer is no board's list.
bool IsListOf(const TodayBoard& board, const Successor& successor, bool filtersNamed);

} // namespace tovalen::boards
