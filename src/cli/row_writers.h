#pragma once
// A board's rows as the command line prints them: TSV, CSV (RFC 4180) or one JSON document. All UTF-8.

#include <span>
#include <string>

#include "boards/board_row.h"
#include "boards/fetch_board.h"
#include "cli/board_choice.h"

namespace tovalen::cli {

/// One line per row, no header: rank, keyword, mark, index, trend, pinned, previousRank (the rank in the
/// snapshot the trend was worked out from, or empty), separated by TABs and ended by LF. A backslash, TAB, LF or CR
/// inside a text is written as \\, \t, \n or \r, so no text is lost.
std::string RowsAsTsv(std::span<const boards::BoardRow> rows);

/// RFC 4180: the header line rank,keyword,mark,index,trend,pinned,previousRank, then one record per row, every
/// line ended by CR LF; a field holding a comma, a double quote, CR or LF is quoted, its quotes doubled.
std::string RowsAsCsv(std::span<const boards::BoardRow> rows);

/// One JSON object: the board (category, board, boardId), where the rows came from, the site's update
/// time when it gave one, and the rows. Rank and index are numbers when the page gives digits, null
/// when it gives nothing (the pinned item has no rank); pinned is true or false; previousRank is a number when
/// the history gave the trend and the row was ranked in the snapshot it came from, else null; desc and url,
/// the site's one-sentence summary and search link, only when the site gave them. Ends with a
/// line break.
std::string BoardAsJson(const CatalogueBoard& board, const boards::BoardOutcome& outcome);

} // namespace tovalen::cli
