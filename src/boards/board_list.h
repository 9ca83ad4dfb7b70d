#pragma once
// Board rows as the ranking list shows them: five cells and the colours of the mark and the trend.

#include <vector>

#include "boards/board_row.h"
#include "scrape/report_list.h"

namespace tovalen::boards {

/// Appends the rows to `list` as the scrapers append theirs: rank, keyword, "新" in red, "热" in orange or
/// "-" in black, the search index, and "▲" in red, "▼" in green, "-" in black or nothing. Texts are
/// GB18030 (GBK wherever GBK holds the character), so no character is lost. The list is locked against
/// redrawing from the first finished row until the last.
void AppendBoardRows(const std::vector<BoardRow>& rows, scrape::ReportList& list);

} // namespace tovalen::boards
