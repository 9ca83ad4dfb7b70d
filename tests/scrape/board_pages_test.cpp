// Both scrapers over whole pages, one after the other as a refresh runs them: the project's fixture
// pages, the real pages of the ranking site, and a hostile page.

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "page_files.h"
#include "recording_report_list.h"
#include "scrape/board_page_scraper.h"
#include "scrape/ranking_rows_scraper.h"
#include "scrape/trend_scraper.h"
#include "support/hostile_page.h"
#include "support/pages.h"
#include "text/gbk_text.h"

namespace tovalen::scrape {
namespace {

using testsupport::ExpectedRows;
using testsupport::FixturePage;
using testsupport::ReadSharedPage;
using testsupport::RecordingReportList;

TEST(BoardPages, FixturePagesFillTheListAsTheyShow) {
    struct Case {
        const char* name;
        int trendSpans;
    };
    const Case cases[] = {
        {"board-realistic", 50},              // all three row patterns find every row: the first wins
        {"board-mixed", 10},                  // the first misses three rows: the second wins, marks from the first
        {"board-pattern2-only", 5},           // every row has a group-buying line
        {"board-pattern3-only", 5},           // no href_top; the one marker stays unseen
        {"board-capitals", 4},                // markup in capitals; "Icon icon-new", "Rise", "FALL" do not count
        {"board-ten-rows-twelve-trends", 12}, // the last two spans have no row
        {"board-fewer-trends", 5},            // three rows keep empty columns 3 and 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = FixturePage(std::string(c.name) + ".html");
        const std::vector<testsupport::Cells> expected = ExpectedRows(c.name);
        RecordingReportList list;
        EXPECT_EQ(ScrapeRankingRows(page, list), static_cast<int>(expected.size()));
        EXPECT_EQ(ScrapeTrends(page, list), c.trendSpans);
        ASSERT_EQ(list.rows.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            SCOPED_TRACE(::testing::Message() << "row " << r);
            EXPECT_EQ(list.rows[r], expected[r]);
        }
        EXPECT_EQ(list.messages, 0);
        EXPECT_EQ(list.clipboard, std::nullopt);
    }
}

struct TrendCounts {
    int rise = 0;
    int fall = 0;
    int fair = 0;
    friend bool operator==(const TrendCounts&, const TrendCounts&) = default;
};

TrendCounts CountTrendColours(const RecordingReportList& list) {
    TrendCounts counts;
    for (const testsupport::ColourCall& call : list.colourCalls) {
        if (call.column != 4)
            continue;
        counts.rise += call.textColour == listcolour::Red;
        counts.fall += call.textColour == listcolour::Green;
        counts.fair += call.textColour == listcolour::Black;
    }
    return counts;
}

// Figures from the pages' own description. The UTF-8 pages are converted to GBK first, as the download
// converts a page that declares another charset.
TEST(BoardPages, RealPagesOfTheRankingSite) {
    struct Case {
        const char* file;
        bool utf8;
        int rows;
        int newMarks;
        int trendSpans;
        TrendCounts trends;
        const char* firstKeyword; // UTF-8
        const char* firstIndex;
        const char* firstMark; // UTF-8
    };
    const Case cases[] = {
        {"buzz-b1-realtime.html", false, 50, 15, 50, {7, 29, 14}, "中国女排零封美国", "288726", "▼"},
        {"buzz-b26-films-utf8-crlf.html", true, 50, 0, 50, {40, 9, 1}, "微微一笑很倾城", "158113", "▲"},
        {"top-home.html", false, 0, 0, 80, {45, 35, 0}, "", "", ""},
        {"buzz-b26-films-utf8.html", true, 0, 0, 50, {40, 9, 1}, "", "", ""},
        {"category-c1-films-utf8-crlf.html", true, 0, 0, 80, {36, 40, 4}, "", "", ""},
    };
    int found = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::optional<std::string> page = ReadSharedPage(c.file);
        if (!page) {
            if (testsupport::SharedPagesRequired())
                ADD_FAILURE() << "missing from " << TOVALEN_SHARED_PAGES;
            continue;
        }
        ++found;
        if (c.utf8)
            page = text::Gbk(*page);
        RecordingReportList list;
        EXPECT_EQ(ScrapeRankingRows(*page, list), c.rows);
        EXPECT_EQ(ScrapeTrends(*page, list), c.trendSpans);
        EXPECT_EQ(CountTrendColours(list), c.trends);
        ASSERT_EQ(list.rows.size(), static_cast<std::size_t>(c.rows));
        if (c.rows == 0) {
            // Not a board (or LF line ends): no rows, and the page goes to the clipboard.
            EXPECT_EQ(list.clipboard, page);
            continue;
        }
        EXPECT_EQ(list.clipboard, std::nullopt);
        for (int r = 0; r < c.rows; ++r)
            EXPECT_EQ(list.rows[r][0], std::to_string(r + 1)) << "the page's order";
        EXPECT_EQ(std::count_if(list.rows.begin(), list.rows.end(),
                                [](const testsupport::Cells& row) { return row[2] == text::Gbk("新"); }),
                  c.newMarks);
        EXPECT_EQ(list.rows[0][1], text::Gbk(c.firstKeyword));
        EXPECT_EQ(list.rows[0][3], c.firstIndex);
        EXPECT_EQ(list.rows[0][4], text::Gbk(c.firstMark));
    }
    if (found == 0)
        GTEST_SKIP() << "no shared pages at " << TOVALEN_SHARED_PAGES;
}

// On the film board the first row pattern misses 17 rows; had it decided the page, the trend of row 1
// (rank 4) would have been rank 1's.
TEST(BoardPages, FilmBoardKeepsEachTrendBesideItsKeyword) {
    const std::optional<std::string> utf8 = ReadSharedPage("buzz-b26-films-utf8-crlf.html");
    if (!utf8) {
        if (testsupport::SharedPagesRequired())
            FAIL() << "missing from " << TOVALEN_SHARED_PAGES;
        GTEST_SKIP() << "no shared pages at " << TOVALEN_SHARED_PAGES;
    }
    const std::string page = text::Gbk(*utf8);
    RecordingReportList list;
    ASSERT_EQ(ScrapeRankingRows(page, list), 50);
    ScrapeTrends(page, list);
    EXPECT_EQ(list.rows[3][0], "4");
    EXPECT_EQ(list.rows[3][1], text::Gbk("寒战2"));
    const std::size_t rowOfRank4 = page.find(text::Gbk("寒战2"));
    const std::size_t spanAfter = page.find("<span class=\"icon-", rowOfRank4);
    ASSERT_NE(spanAfter, std::string::npos);
    const std::size_t digits = page.find('>', spanAfter) + 1;
    EXPECT_EQ(list.rows[3][3], page.substr(digits, page.find('<', digits) - digits));
}

// Refreshes of several boards run on their own threads at once; each scrape has only its own state.
TEST(BoardPages, ScrapesOnSeveralThreadsAtOnce) {
    const std::string pages[] = {FixturePage("board-realistic.html"), FixturePage("board-mixed.html")};
    std::vector<RecordingReportList> lists(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < lists.size(); ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 5; ++k) {
                lists[t] = RecordingReportList();
                ScrapeRankingRows(pages[t % 2], lists[t]);
                ScrapeTrends(pages[t % 2], lists[t]);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t t = 0; t < lists.size(); ++t) {
        SCOPED_TRACE(::testing::Message() << "thread " << t);
        EXPECT_EQ(lists[t].rows, ExpectedRows(t % 2 ? "board-mixed" : "board-realistic"));
    }
}

// The one-pass entry point a refresh uses does to the list exactly what the two scrapers do, call for call.
TEST(BoardPages, OnePassScrapesAsBothScrapers) {
    std::vector<std::pair<std::string, std::string>> pages = {{"empty", ""},
                                                              {"hostile", testsupport::HostilePage(1u << 20)}};
    for (const char* fixture : {"board-realistic", "board-mixed", "board-pattern2-only", "board-pattern3-only",
                                "board-capitals", "board-ten-rows-twelve-trends", "board-fewer-trends", "board-error"})
        pages.emplace_back(fixture, FixturePage(std::string(fixture) + ".html"));
    for (const char* shared : {"buzz-b1-realtime.html", "top-home.html", "category-c1-films-utf8-crlf.html"})
        if (std::optional<std::string> page = ReadSharedPage(shared))
            pages.emplace_back(shared, *page);
    if (std::optional<std::string> film = ReadSharedPage("buzz-b26-films-utf8-crlf.html"))
        pages.emplace_back("film board", text::Gbk(*film));
    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        RecordingReportList apart;
        const int rows = ScrapeRankingRows(page, apart);
        const int spans = ScrapeTrends(page, apart);
        RecordingReportList together;
        const BoardPageCounts counts = ScrapeBoardPage(page, together);
        EXPECT_EQ(counts.rows, rows);
        EXPECT_EQ(counts.trendSpans, spans);
        EXPECT_EQ(together.log, apart.log);
        EXPECT_EQ(together.rows, apart.rows);
        EXPECT_EQ(together.colourCalls, apart.colourCalls);
        EXPECT_EQ(together.clipboard, apart.clipboard);
        EXPECT_EQ(together.messages, apart.messages);
    }
}

// No timing here: the time goes into the benchmark. The page must end with a defined result and no crash.
TEST(BoardPages, HostilePageEndsWithoutRows) {
    const std::string page = testsupport::HostilePage();
    ASSERT_GE(page.size(), 10u << 20);
    RecordingReportList list;
    EXPECT_EQ(ScrapeRankingRows(page, list), 0);
    EXPECT_EQ(ScrapeTrends(page, list), 0);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_TRUE(list.colourCalls.empty());
    // The engine ran every pattern to the end: a page without rows, which goes to the clipboard.
    EXPECT_EQ(list.messages, 0);
    EXPECT_TRUE(list.clipboard == page);
}

} // namespace
} // namespace tovalen::scrape
