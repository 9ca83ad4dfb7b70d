#pragma once

#include <string>
#include <string_view>

#include "scrape/candidate_lines.h"
#include "scrape/report_list.h"

namespace tovalen::scrape {

/// Fills the search index (column 3) and trend mark (column 4) of row i - 1 from the i-th trend span of
/// the page; the number of trend spans found, or 0.
int ScrapeTrends(const std::string& page, ReportList& list);

/// ScrapeTrends with another trend pattern (TrendPattern otherwise); lets a test make it unusable.
/// Like TrendPattern, it must begin with the trend span's opening and end on the same line.
int ScrapeTrends(const std::string& page, ReportList& list, std::string_view trendPattern);

/// ScrapeTrends with the page's TrendCandidateLines found beforehand.
int ScrapeTrends(CandidateLines trendLines, ReportList& list);

} // namespace tovalen::scrape
