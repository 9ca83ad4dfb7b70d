#include "scrape/ranking_rows_scraper.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "listcolour/cell_colour_registry.h"
#include "page_files.h"
#include "recording_report_list.h"
#include "scrape/board_patterns.h"
#include "text/gbk_text.h"

namespace tovalen::scrape {
namespace {

using listcolour::Black;
using listcolour::Red;
using testsupport::ColourCall;
using testsupport::ExpectedRows;
using testsupport::FixturePage;
using testsupport::RecordingReportList;

std::size_t IndexOf(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

TEST(ScrapeRankingRows, RealisticPageGivesEveryRowInPageOrderWithItsMark) {
    RecordingReportList list;
    const std::vector<testsupport::Cells> expected = ExpectedRows("board-realistic");
    ASSERT_EQ(expected.size(), 50u);

    EXPECT_EQ(ScrapeRankingRows(FixturePage("board-realistic.html"), list), 50);

    ASSERT_EQ(list.rows.size(), 50u);
    std::vector<ColourCall> expectedColours;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(::testing::Message() << "row " << r);
        EXPECT_EQ(list.rows[r][0], expected[r][0]);
        EXPECT_EQ(list.rows[r][1], expected[r][1]);
        EXPECT_EQ(list.rows[r][2], expected[r][2]);
        EXPECT_EQ(list.rows[r][3], "");
        const bool isNew = expected[r][2] != "-";
        expectedColours.push_back({static_cast<int>(r), 2, isNew ? Red : Black});
    }
    EXPECT_EQ(list.colourCalls, expectedColours);
    EXPECT_EQ(std::count_if(list.rows.begin(), list.rows.end(), [](auto& row) { return row[2] == text::Gbk("新"); }),
              13);
    EXPECT_EQ(list.clipboard, std::nullopt);
    EXPECT_EQ(list.messages, 0);
}

TEST(ScrapeRankingRows, LocksRedrawAfterTheFirstFinishedRowAndLiftsItOnceAtTheEnd) {
    RecordingReportList list;
    ASSERT_EQ(ScrapeRankingRows(FixturePage("board-mixed.html"), list), 10);

    EXPECT_EQ(list.locksTaken, 1);
    EXPECT_EQ(list.resumes, 1);
    EXPECT_FALSE(list.locked);
    const std::size_t firstSuspend = IndexOf(list.log, "suspend");
    EXPECT_EQ(firstSuspend, IndexOf(list.log, "colour 0,2") + 1) << "the lock follows the first finished row";
    EXPECT_EQ(list.log.back(), "resume");
    EXPECT_EQ(std::count(list.log.begin(), list.log.end(), "resume"), 1);
}

// Pages without rows: the clipboard receives the page unless the page is empty (a failed download must not
// wipe what the user copied). Nothing else happens: no row, no colour, no lock, no message.
TEST(ScrapeRankingRows, PageWithoutRowsGoesToTheClipboardUnlessEmpty) {
    struct Case {
        const char* name;
        std::string page;
        bool clipboardAvailable;
        std::optional<std::string> clipboard;
        bool clipboardAsked;
    };
    const std::string errorPage = FixturePage("board-error.html");
    const std::string lfOnly = [] {
        // The realistic page saved with bare LF: the patterns want CR LF, so not a single row fits.
        std::string page = FixturePage("board-realistic.html");
        page.erase(std::remove(page.begin(), page.end(), '\r'), page.end());
        return page;
    }();
    const Case cases[] = {
        {"error page", errorPage, true, errorPage, true},
        {"layout with LF line ends", lfOnly, true, lfOnly, true},
        {"empty page", FixturePage("empty.html"), true, std::nullopt, false},
        {"clipboard cannot be had", errorPage, false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReportList list;
        list.clipboardAvailable = c.clipboardAvailable;
        EXPECT_EQ(ScrapeRankingRows(c.page, list), 0);
        EXPECT_EQ(list.clipboard, c.clipboard);
        EXPECT_EQ(list.log, c.clipboardAsked ? std::vector<std::string>{"clipboard"} : std::vector<std::string>{});
    }
}

// Which pattern decides the rows. The patterns are fixed, so the engine refusing one is simulated with an
// unbalanced parenthesis, and a tie with a pattern whose groups read other texts.
TEST(ScrapeRankingRows, MostRowsWinEarlierOnATieRefusedPatternsCountNone) {
    const std::string broken = "<span class=\"num-(";
    const std::string rankClassAndRank = "<span class=\"num-(.*?)\">(.*?)</span>";
    const std::string rankCell = rankClassAndRank + "\r\n\t\t\t\t\t</td>";
    struct Case {
        const char* name;
        RowPatterns patterns;
        int rows;
        std::string firstRank;
        std::vector<int> newRows;
        bool message = false;
    };
    const Case cases[] = {
        {"first refused: message box, no rows, no other pattern tried",
         {broken, RowPattern2, RowPattern3},
         0,
         "",
         {},
         true},
        {"second refused: the third wins", {RowPattern1, broken, RowPattern3}, 10, "1", {0, 3, 6}},
        {"third refused: the second wins", {RowPattern1, RowPattern2, broken}, 10, "1", {0, 3, 6}},
        {"second and third refused: the first's rows stand", {RowPattern1, broken, broken}, 7, "1", {0, 1, 3}},
        {"a tie goes to the earlier pattern", {RowPattern1, RowPattern2, rankCell}, 10, "1", {0, 3, 6}},
        {"more rows win over an earlier pattern", {RowPattern1, RowPattern2, rankClassAndRank}, 11, "top", {}},
    };
    // Ten rows, three of which the first pattern misses, and a rank span that begins no row.
    const std::string page = FixturePage("board-mixed.html") + "<span class=\"num-top\">0</span>\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReportList list;
        EXPECT_EQ(ScrapeRankingRows(page, list, c.patterns), c.rows);
        ASSERT_EQ(list.rows.size(), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(list.messages, c.message ? 1 : 0);
        EXPECT_EQ(list.clipboard, std::nullopt);
        std::vector<int> newRows;
        for (int r = 0; r < c.rows; ++r)
            if (list.rows[r][2] == text::Gbk("新"))
                newRows.push_back(r);
        EXPECT_EQ(newRows, c.newRows);
        if (c.rows > 0) {
            EXPECT_EQ(list.rows[0][0], c.firstRank);
        }
        if (c.message) {
            EXPECT_EQ(list.messageText, text::Gbk("正则创建失败，请检查正则表达式语句是否有误！"));
            EXPECT_EQ(list.messageCaption, text::Gbk("信息："));
            EXPECT_EQ(list.log, std::vector<std::string>{"message"});
        }
    }
}

// The scrapers' colour calls reach the registry: a new mark leaves a red record, a plain one clears what an
// earlier board left in the cell, and records of rows the new board does not have stay.
TEST(ScrapeRankingRows, ColourCallsClearOldMarksAndLeaveVanishedRowsAlone) {
    listcolour::CellColourRegistry registry;
    RecordingReportList first(&registry);
    ASSERT_EQ(ScrapeRankingRows(FixturePage("board-realistic.html"), first), 50);
    std::vector<int> redRows;
    for (const listcolour::ListColourEntry& entry : registry.Entries())
        for (const listcolour::CellColour& cell : entry.cells)
            redRows.push_back(cell.row);
    EXPECT_EQ(redRows, (std::vector<int>{0, 3, 4, 8, 11, 16, 19, 25, 30, 32, 37, 43, 49}));

    RecordingReportList second(&registry); // the next board: five rows, none of them new
    ASSERT_EQ(ScrapeRankingRows(FixturePage("board-pattern2-only.html"), second), 5);
    const std::vector<listcolour::ListColourEntry> entries = registry.Entries();
    ASSERT_EQ(entries.size(), 1u);
    std::vector<int> left;
    for (const listcolour::CellColour& cell : entries[0].cells) {
        EXPECT_EQ(cell, (listcolour::CellColour{cell.row, 2, Red, listcolour::White}));
        left.push_back(cell.row);
    }
    EXPECT_EQ(left, (std::vector<int>{8, 11, 16, 19, 25, 30, 32, 37, 43, 49}));
}

} // namespace
} // namespace tovalen::scrape
