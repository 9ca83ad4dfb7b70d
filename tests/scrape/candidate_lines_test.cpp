#include "scrape/candidate_lines.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_files.h"
#include "regex/regex_object.h"
#include "scrape/board_patterns.h"
#include "support/hostile_page.h"
#include "text/gbk_text.h"

namespace tovalen::scrape {
namespace {

TEST(CandidateLines, KeepsWholeLinesOfEachWindowOnceInPageOrder) {
    const std::string page = "head\n"
                             "a <SPAN CLASS=\"NUM-x\">1</span>\r\n" // an opening in capitals: lines 1-6
                             "l2\nl3 <span class=\"num-\n"          // a second opening two lines on: up to line 8
                             "l4\nl5\nl6\nl7\nl8\nl9\n"
                             "<span class=\"num-top\"><span class=\"num-\n" // two on one line: lines 10-15
                             "l11\n<span class=\"nu\n<span class=\"icon-rise\">5</span>";
    const CandidateLines rows = RowCandidateLines(page);
    EXPECT_EQ(rows.text, "a <SPAN CLASS=\"NUM-x\">1</span>\r\nl2\nl3 <span class=\"num-\nl4\nl5\nl6\nl7\nl8\n"
                         "<span class=\"num-top\"><span class=\"num-\nl11\n<span class=\"nu\n"
                         "<span class=\"icon-rise\">5</span>");
    EXPECT_EQ(rows.openingLines, 3);
    const CandidateLines trends = TrendCandidateLines(page);
    EXPECT_EQ(trends.text, "<span class=\"icon-rise\">5</span>");
    EXPECT_EQ(trends.openingLines, 1);
    EXPECT_EQ(RowCandidateLines("").text, "");
    EXPECT_EQ(RowCandidateLines("<span class=\"num-").text, "<span class=\"num-");
}

// One pass for both kinds keeps what the two passes keep, also where both openings share a line (each
// kind skips the rest of its own opening's line, not the other kind's).
TEST(CandidateLines, BothKindsInOnePass) {
    const std::string pages[] = {
        "<span class=\"num-1\"><span class=\"icon-rise\">1</span>\nl1\nl2\nl3\nl4\nl5\nl6\n",
        "<span class=\"icon-fall\"> <span class=\"NUM-2\">\n<span class=\"icon-fair\">-</span>\n"
        "x<span class=\"num-3\"><span class=\"num-4\"><span class=\"icon-rise\">\r\n",
        "- -- <span class=\"num",
        "",
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const BoardCandidateLines both = BoardPageCandidateLines(page);
        const CandidateLines rows = RowCandidateLines(page);
        const CandidateLines trends = TrendCandidateLines(page);
        EXPECT_EQ(both.rows.text, rows.text);
        EXPECT_EQ(both.rows.openingLines, rows.openingLines);
        EXPECT_EQ(both.trends.text, trends.text);
        EXPECT_EQ(both.trends.openingLines, trends.openingLines);
    }
    const BoardCandidateLines first = BoardPageCandidateLines(pages[0]);
    EXPECT_EQ(first.rows.openingLines, 1);
    EXPECT_EQ(first.trends.text, "<span class=\"num-1\"><span class=\"icon-rise\">1</span>\n");
}

struct Matches {
    bool created = false;
    std::vector<std::vector<std::string>> groups; // of each match: the match, then its groups
    friend bool operator==(const Matches&, const Matches&) = default;
};

Matches MatchAll(const std::string& pattern, const std::string& subject) {
    regex::RegexObject re;
    Matches result;
    result.created = re.Create(pattern, subject, false, false, true, true);
    for (int i = 1; i <= re.GetMatchCount(); ++i) {
        std::vector<std::string> texts{re.GetMatchText(i)};
        for (int j = 1; j <= re.GetSubMatchCount(); ++j)
            texts.push_back(re.GetSubMatchText(i, j));
        result.groups.push_back(std::move(texts));
    }
    return result;
}

// A page with the awkward spots: rows next to each other, a row cut short by the end of the page, stray
// GBK lead bytes before a line feed and before an opening, a lone CR, and trend spans sharing a line.
std::string AwkwardPage() {
    std::string page = testsupport::FixturePage("board-realistic.html");
    const std::size_t firstRow = page.find("<span class=\"num-");
    const std::size_t rowEnd = page.find("</a>\r\n", page.find("class=\"icon-search", firstRow)) + 6;
    const std::string row = page.substr(firstRow, rowEnd - firstRow);
    std::string awkward = "x\x81\n\x81<span class=\"num-top\">0</span>\r\x81\r\n";
    awkward += row + row; // the second row begins on the line where the first ends
    awkward += "<span class=\"icon-rise\">1</span><span class=\"ICON-fall\">2</span>\r\n";
    awkward += row.substr(0, row.size() - 20); // cut short at the end of the page
    return page.substr(0, firstRow) + awkward;
}

// The kept lines give the engine exactly the matches of the whole page, and no row pattern finds more rows
// than there are lines with a rank span.
TEST(CandidateLines, GiveTheSameMatchesAsTheWholePage) {
    std::vector<std::pair<std::string, std::string>> pages = {
        {"awkward", AwkwardPage()},
        {"hostile (first 2 MB)", testsupport::HostilePage(2u << 20)},
    };
    for (const char* fixture : {"board-realistic.html", "board-mixed.html", "board-pattern3-only.html",
                                "board-capitals.html", "board-ten-rows-twelve-trends.html", "board-error.html"})
        pages.emplace_back(fixture, testsupport::FixturePage(fixture));
    for (const char* shared : {"buzz-b1-realtime.html", "top-home.html", "category-c1-films-utf8-crlf.html"})
        if (std::optional<std::string> page = testsupport::ReadSharedPage(shared))
            pages.emplace_back(shared, *page);
    if (std::optional<std::string> film = testsupport::ReadSharedPage("buzz-b26-films-utf8-crlf.html"))
        pages.emplace_back("film board", text::Gbk(*film));

    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        const CandidateLines rows = RowCandidateLines(page);
        for (const std::string* pattern : {&RowPattern1, &RowPattern2, &RowPattern3}) {
            const Matches whole = MatchAll(*pattern, page);
            EXPECT_TRUE(whole.created);
            EXPECT_EQ(MatchAll(*pattern, rows.text), whole);
            EXPECT_LE(whole.groups.size(), static_cast<std::size_t>(rows.openingLines));
        }
        const CandidateLines trends = TrendCandidateLines(page);
        EXPECT_EQ(MatchAll(TrendPattern, trends.text), MatchAll(TrendPattern, page));
        const BoardCandidateLines both = BoardPageCandidateLines(page);
        EXPECT_EQ(both.rows.text, rows.text);
        EXPECT_EQ(both.rows.openingLines, rows.openingLines);
        EXPECT_EQ(both.trends.text, trends.text);
    }
}

} // namespace
} // namespace tovalen::scrape
