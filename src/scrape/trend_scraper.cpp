#include "scrape/trend_scraper.h"

#include <string_view>

#include "regex/regex_object.h"
#include "scrape/board_patterns.h"
#include "scrape/candidate_lines.h"
#include "text/gbk_text.h"

namespace tovalen::scrape {

namespace {

struct TrendMark {
    std::string_view word; // compared exactly: "Rise" is no trend word
    std::string mark;
    listcolour::ColorRef colour;
};

const TrendMark* FindTrendMark(const std::string& word) {
    static const TrendMark marks[] = {
        {"fair", "-", listcolour::Black},
        {"rise", text::Gbk("▲"), listcolour::Red},
        {"fall", text::Gbk("▼"), listcolour::Green},
    };
    for (const TrendMark& m : marks)
        if (word == m.word)
            return &m;
    return nullptr;
}

// TrendPattern as every refresh runs it: compiled once for the whole process, by the first refresh that
// needs it and before any thread runs it, then only read.
const regex::SharedPattern& SharedTrendPattern() {
    static const regex::SharedPattern pattern(TrendPattern, /*caseSensitive=*/false, /*multiline=*/false,
                                              /*expandQuotePlaceholder=*/true);
    return pattern;
}

// Fills columns 3 and 4 from the trend spans that `re` found.
int FillTrends(const regex::RegexObject& re, ReportList& list) {
    const int n = re.GetMatchCount();
    if (n == 0)
        return 0;
    for (int i = 1; i <= n; ++i) {
        const int r = i - 1;
        list.SetCellText(r, 3, re.GetSubMatchText(i, 2));
        if (const TrendMark* trend = FindTrendMark(re.GetSubMatchText(i, 1))) {
            list.SetCellText(r, 4, trend->mark);
            list.SetCellColour(r, 4, trend->colour);
            list.SuspendRedraw();
        }
    }
    list.ResumeRedraw();
    return n;
}

} // namespace

// The i-th trend span belongs to row i - 1 by position alone; the rows were appended in page order to a
// list that was empty. A span beyond the last row still records its colour, as the list cannot be asked.
int ScrapeTrends(const std::string& page, ReportList& list) {
    return ScrapeTrends(TrendCandidateLines(page), list);
}

int ScrapeTrends(CandidateLines trendLines, ReportList& list) {
    // The engine runs over the lines that hold trend spans, with the same matches as over the whole page.
    regex::RegexObject re;
    if (!re.Create(SharedTrendPattern(), regex::Subject(std::move(trendLines.text))))
        return 0;
    return FillTrends(re, list);
}

int ScrapeTrends(const std::string& page, ReportList& list, std::string_view trendPattern) {
    // The engine runs over the lines that hold trend spans, with the same matches as over the whole page.
    regex::RegexObject re;
    if (!re.Create(trendPattern, TrendCandidateLines(page).text, /*caseSensitive=*/false, /*multiline=*/false,
                   /*global=*/true, /*expandQuotePlaceholder=*/true))
        return 0;
    return FillTrends(re, list);
}

} // namespace tovalen::scrape
