/*
 * Splits the page once into the candidate lines both scrapers need, then runs each scraper on its
 * own share of them.
 */
#include "scrape/board_page_scraper.h"

#include <utility>

#include "scrape/candidate_lines.h"
#include "scrape/ranking_rows_scraper.h"
#include "scrape/trend_scraper.h"

namespace tovalen::scrape {

BoardPageCounts ScrapeBoardPage(const std::string& page, ReportList& list) {
    BoardCandidateLines lines = BoardPageCandidateLines(page);
    BoardPageCounts counts;
    // Rows are scraped before trends, the same order that two separate calls would make on `list`.
    counts.rows = ScrapeRankingRows(page, std::move(lines.rows), list);
    counts.trendSpans = ScrapeTrends(std::move(lines.trends), list);
    return counts;
}

} // namespace tovalen::scrape
