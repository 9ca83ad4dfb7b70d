#pragma once
// Both scrapers over one board page, as a refresh runs them.

#include <string>

#include "scrape/report_list.h"

namespace tovalen::scrape {

struct BoardPageCounts {
    int rows = 0;
    int trendSpans = 0;
};

/// ScrapeRankingRows and then ScrapeTrends over `page`, with the same calls on `list`, but one pass over the
/// page for the lines that both look at; the numbers each would return.
BoardPageCounts ScrapeBoardPage(const std::string& page, ReportList& list);

} // namespace tovalen::scrape
