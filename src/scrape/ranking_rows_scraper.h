#pragma once

#include <string>
#include <string_view>

#include "scrape/candidate_lines.h"
#include "scrape/report_list.h"

namespace tovalen::scrape {

/// Appends one row per ranked keyword of a board page (rank, keyword, "新" or "-") to `list`, in page order;
/// the number of rows appended, or 0. A non-empty page without rows goes to the clipboard.
int ScrapeRankingRows(const std::string& page, ReportList& list);

/// ScrapeRankingRows with the page's RowCandidateLines found beforehand.
int ScrapeRankingRows(const std::string& page, CandidateLines rowLines, ReportList& list);

/// The row patterns in the order they are tried; the first one's group 3 holds the new marker.
struct RowPatterns {
    std::string_view first;
    std::string_view second;
    std::string_view third;
};

/// ScrapeRankingRows with other row patterns (RowPattern1..3 otherwise); lets a test make one unusable.
/// Like those, each must begin with the rank span's opening and end within the fifth line after it.
int ScrapeRankingRows(const std::string& page, ReportList& list, const RowPatterns& patterns);

} // namespace tovalen::scrape
