#include "scrape/ranking_rows_scraper.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "regex/regex_object.h"
#include "scrape/board_patterns.h"
#include "scrape/candidate_lines.h"
#include "text/gbk_text.h"

namespace tovalen::scrape {

namespace {

constexpr bool CaseSensitive = false;
constexpr bool Multiline = false;
constexpr bool Global = true;
constexpr bool ExpandQuotePlaceholder = true;

// The marker is searched case-sensitively: "Icon icon-new" is not a new keyword.
constexpr std::string_view NewMarker = "icon icon-new";

const std::string& NewMark() {
    static const std::string mark = text::Gbk("新");
    return mark;
}

const std::string& CreateFailedMessage() {
    static const std::string message = text::Gbk("正则创建失败，请检查正则表达式语句是否有误！");
    return message;
}

const std::string& CreateFailedCaption() {
    static const std::string caption = text::Gbk("信息：");
    return caption;
}

const std::string& NoMark() {
    static const std::string mark = "-";
    return mark;
}

// RowPattern1..3 as every refresh runs them: each compiled once for the whole process, by the first refresh
// that needs it and before any thread runs it, then only read.
const regex::SharedPattern& SharedRowPattern1() {
    static const regex::SharedPattern pattern(RowPattern1, CaseSensitive, Multiline, ExpandQuotePlaceholder);
    return pattern;
}

const regex::SharedPattern& SharedRowPattern2() {
    static const regex::SharedPattern pattern(RowPattern2, CaseSensitive, Multiline, ExpandQuotePlaceholder);
    return pattern;
}

const regex::SharedPattern& SharedRowPattern3() {
    static const regex::SharedPattern pattern(RowPattern3, CaseSensitive, Multiline, ExpandQuotePlaceholder);
    return pattern;
}

// A row pattern to run: one of the program's shared ones, or the text of one a caller gave.
struct RowPattern {
    const regex::SharedPattern& (*shared)() = nullptr;
    std::string_view text;

    bool Run(regex::RegexObject& re, const regex::Subject& rowLines) const {
        return shared ? re.Create(shared(), rowLines, Global)
                      : re.Create(text, rowLines.Text(), CaseSensitive, Multiline, Global, ExpandQuotePlaceholder);
    }
};

// Runs one row pattern over the page; the number of rows, 0 when the engine gives no list of matches.
int CountRows(regex::RegexObject& re, const RowPattern& pattern, const regex::Subject& rowLines) {
    return pattern.Run(re, rowLines) ? re.GetMatchCount() : 0;
}

// The text after the title link of each RowPattern1 match, by rank and keyword, for when another pattern
// finds more rows. Equal rank and keyword on several rows are paired in page order.
class MarkerTexts {
public:
    explicit MarkerTexts(const regex::RegexObject& firstPattern) {
        for (int i = 1, n = firstPattern.GetMatchCount(); i <= n; ++i)
            m_texts[{firstPattern.GetSubMatchText(i, 1), firstPattern.GetSubMatchText(i, 2)}].push_back(
                firstPattern.GetSubMatchText(i, 3));
    }

    /// The text for the next row with this rank and keyword; empty when RowPattern1 did not find it.
    std::string Take(const std::string& rank, const std::string& keyword) {
        const auto found = m_texts.find({rank, keyword});
        if (found == m_texts.end() || found->second.empty())
            return {};
        std::string text = std::move(found->second.front());
        found->second.pop_front();
        return text;
    }

private:
    std::map<std::pair<std::string, std::string>, std::deque<std::string>> m_texts;
};

// All three row patterns run and the one that finds the most rows wins (the earliest on a tie): a row
// whose markup the first pattern misses (a film's extra link line) would otherwise drop out, and since
// trend spans pair with rows by position, every later row would show another keyword's trend. Only the
// first pattern sees the new marker, so a row found by another pattern takes its mark from the first
// pattern's match with the same rank and keyword.
int ScrapeRows(const std::string& page, CandidateLines candidates, ReportList& list, const RowPattern (&patterns)[3]) {
    // The engine runs over the lines that rows can cover, with the same matches as over the whole page.
    const int openingLines = candidates.openingLines;
    // Decoded once for the three patterns.
    const regex::Subject rowLines(std::move(candidates.text));
    regex::RegexObject first;
    if (!patterns[0].Run(first, rowLines)) {
        list.ShowErrorMessage(CreateFailedMessage(), CreateFailedCaption());
        return 0;
    }
    // No pattern finds more rows than there are lines with a rank span, and a tie goes to the earlier
    // pattern: once one finds that many, the later ones need not run. A later pattern that the engine
    // cannot run finds no rows.
    regex::RegexObject second;
    regex::RegexObject third;
    int counts[] = {first.GetMatchCount(), 0, 0};
    if (counts[0] < openingLines)
        counts[1] = CountRows(second, patterns[1], rowLines);
    if (std::max(counts[0], counts[1]) < openingLines)
        counts[2] = CountRows(third, patterns[2], rowLines);
    const regex::RegexObject* const objects[] = {&first, &second, &third};
    int winner = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[winner])
            winner = k;
    const regex::RegexObject& rows = *objects[winner];
    const int n = counts[winner];

    if (n == 0) {
        // An empty page is a failed download: it must not wipe what the user copied.
        if (!page.empty())
            list.SetClipboardText(page);
        return 0;
    }

    std::optional<MarkerTexts> markerTexts;
    if (winner != 0)
        markerTexts.emplace(first);
    for (int i = 1; i <= n; ++i) {
        const int r = list.AppendRow();
        const std::string rank = rows.GetSubMatchText(i, 1);
        const std::string keyword = rows.GetSubMatchText(i, 2);
        const std::string after = markerTexts ? markerTexts->Take(rank, keyword) : rows.GetSubMatchText(i, 3);
        list.SetCellText(r, 0, rank);
        list.SetCellText(r, 1, keyword);
        if (text::Search(after, NewMarker) != text::NotFound) {
            list.SetCellText(r, 2, NewMark());
            list.SetCellColour(r, 2, listcolour::Red);
        } else {
            // Black is the list's own text colour: this clears a colour an earlier board left in the cell.
            list.SetCellText(r, 2, NoMark());
            list.SetCellColour(r, 2, listcolour::Black);
        }
        // The first finished row locks the list; later requests change nothing.
        list.SuspendRedraw();
    }
    list.ResumeRedraw();
    return n;
}

} // namespace

int ScrapeRankingRows(const std::string& page, ReportList& list) {
    return ScrapeRankingRows(page, RowCandidateLines(page), list);
}

int ScrapeRankingRows(const std::string& page, CandidateLines rowLines, ReportList& list) {
    const RowPattern patterns[] = {{SharedRowPattern1, {}}, {SharedRowPattern2, {}}, {SharedRowPattern3, {}}};
    return ScrapeRows(page, std::move(rowLines), list, patterns);
}

int ScrapeRankingRows(const std::string& page, ReportList& list, const RowPatterns& patterns) {
    const RowPattern given[] = {{nullptr, patterns.first}, {nullptr, patterns.second}, {nullptr, patterns.third}};
    return ScrapeRows(page, RowCandidateLines(page), list, given);
}

} // namespace tovalen::scrape
