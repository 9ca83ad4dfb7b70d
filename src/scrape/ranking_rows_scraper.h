#pragma once

#include <string>

#include "scrape/report_list.h"

namespace tovalen::scrape {

/// Appends one row per ranked keyword of a board page (rank, keyword, "新" or "-") to `list`, in page order;
/// the number of rows appended, or 0. A non-empty page without rows goes to the clipboard.
int ScrapeRankingRows(const std::string& page, ReportList& list);

} // namespace tovalen::scrape
