/*
 * Tests ScrapeTrends against a recording report list. Each test builds a page string, runs the
 * scraper and checks what the list recorded: the count returned, cell texts, colour calls, locks
 * taken, resumes and the event log. The cases cover exact trend-word matching, pages without trend
 * spans, an unbalanced pattern passed as the third argument, the order of locking, and spans past
 * the last row.
 */
#include "scrape/trend_scraper.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "listcolour/cell_colour_registry.h"
#include "page_files.h"
#include "recording_report_list.h"
#include "text/gbk_text.h"

namespace tovalen::scrape {
namespace {

using listcolour::Black;
using listcolour::Green;
using listcolour::Red;
using testsupport::ColourCall;
using testsupport::FixturePage;
using testsupport::RecordingReportList;

// The log is cleared after the rows are appended, so later log comparisons see only the scraper's
// own calls.
RecordingReportList ListWithRows(int rows) {
    RecordingReportList list;
    for (int r = 0; r < rows; ++r)
        list.AppendRow();
    list.log.clear();
    return list;
}

TEST(ScrapeTrends, TrendWordsAreComparedExactly) {
    struct Case {
        const char* span;
        std::string mark;                           // column 4 afterwards; "?" is the text it had before
        std::optional<listcolour::ColorRef> colour; // the colour call, if any
    };
    // The tag, the class attribute and the "icon-" prefix match in any letter case, as the
    // upper-case row shows, but the word after "icon-" must be exactly rise, fall or fair. Any
    // other word still puts the number in column 3 and counts the span, but column 4 keeps "?" and
    // no colour is set.
    const Case cases[] = {
        {"<span class=\"icon-rise\">288726</span>", text::Gbk("▲"), Red},
        {"<span class=\"icon-fall\">288726</span>", text::Gbk("▼"), Green},
        {"<span class=\"icon-fair\">288726</span>", "-", Black},
        {"<SPAN CLASS=\"ICON-rise\">288726</SPAN>", text::Gbk("▲"), Red},
        {"<span class=\"icon-Rise\">288726</span>", "?", std::nullopt},
        {"<span class=\"icon-FALL\">288726</span>", "?", std::nullopt},
        {"<span class=\"icon-rise \">288726</span>", "?", std::nullopt},
        {"<span class=\"icon-up\">288726</span>", "?", std::nullopt},
        {"<span class=\"icon-\">288726</span>", "?", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        RecordingReportList list = ListWithRows(1);
        list.rows[0][4] = std::string(1, '?'); // not from a literal: GCC 12 -O3 warns wrongly (-Wrestrict)
        std::string page = "<td class=\"last\">\r\n\t\t\t \t\t\t\t";
        page.append(c.span).append("\r\n</td>");
        EXPECT_EQ(ScrapeTrends(page, list), 1);
        EXPECT_EQ(list.rows[0][3], "288726");
        EXPECT_EQ(list.rows[0][4], c.mark);
        const std::vector<ColourCall> expectedCalls =
            c.colour ? std::vector<ColourCall>{{0, 4, *c.colour}} : std::vector<ColourCall>{};
        EXPECT_EQ(list.colourCalls, expectedCalls);
        // The list is resumed once per run, whether or not a lock was taken.
        EXPECT_EQ(list.locksTaken, c.colour ? 1 : 0) << "only a trend mark takes the lock";
        EXPECT_EQ(list.resumes, 1);
    }
}

TEST(ScrapeTrends, PageWithoutTrendSpansTouchesNothing) {
    listcolour::CellColourRegistry registry;
    RecordingReportList list(&registry);
    list.AppendRow();
    list.log.clear();
    // The new marker's class does not begin with "icon-".
    const std::string page = "<span class=\"icon icon-new\"></span>" + FixturePage("board-error.html");
    EXPECT_EQ(ScrapeTrends(page, list), 0);
    // An empty page also yields 0 and records nothing.
    EXPECT_EQ(ScrapeTrends("", list), 0);
    EXPECT_TRUE(list.log.empty());
    // No colour records are left in the registry either.
    EXPECT_TRUE(registry.Entries().empty());
}

TEST(ScrapeTrends, PatternTheEngineRefusesTouchesNothing) {
    RecordingReportList list = ListWithRows(3);
    EXPECT_EQ(ScrapeTrends(FixturePage("board-realistic.html"), list, "<span class=\"icon-(.*?\">"), 0);
    EXPECT_TRUE(list.log.empty());
}

TEST(ScrapeTrends, LocksAtTheFirstTrendMarkAndLiftsOnceAtTheEnd) {
    RecordingReportList list = ListWithRows(2);
    const std::string page = "<span class=\"icon-new\">7</span><span class=\"icon-rise\">8</span>"
                             "<span class=\"icon-fall\">9</span>";
    // All three spans are counted, the "new" one included; its word is not a trend, so row 0 gets
    // only its column-3 text, with no colour and no lock.
    EXPECT_EQ(ScrapeTrends(page, list), 3);
    // Rows 1 and 2 each log text, mark, colour and then "suspend", yet locksTaken is 1 and
    // "resume" comes only once, after the last span.
    EXPECT_EQ(list.log, (std::vector<std::string>{"text 0,3", "text 1,3", "text 1,4", "colour 1,4", "suspend",
                                                  "text 2,3", "text 2,4", "colour 2,4", "suspend", "resume"}));
    EXPECT_EQ(list.locksTaken, 1);
}

// Spans pair with rows by position only; a span beyond the last row still leaves its colour record.
TEST(ScrapeTrends, SpansBeyondTheLastRowLeaveColourRecords) {
    listcolour::CellColourRegistry registry;
    RecordingReportList list(&registry);
    for (int r = 0; r < 10; ++r)
        list.AppendRow();
    // The fixture has twelve spans for ten rows: all twelve are counted and no row is added, but
    // spans 11 and 12 still register their colours at rows 10 and 11.
    EXPECT_EQ(ScrapeTrends(FixturePage("board-ten-rows-twelve-trends.html"), list), 12);
    EXPECT_EQ(list.rows.size(), 10u);
    EXPECT_EQ(list.rows[9][3], "110");
    const std::vector<listcolour::ListColourEntry> entries = registry.Entries();
    // One registry entry holds both out-of-range cells, red and green, each on white.
    ASSERT_EQ(entries.size(), 1u);
    // The ten "fair" marks are the list's own black: no record.
    EXPECT_EQ(entries[0].cells, (std::vector<listcolour::CellColour>{{10, 4, Red, listcolour::White},
                                                                     {11, 4, Green, listcolour::White}}));
}

} // namespace
} // namespace tovalen::scrape
