#include "scrape/candidate_lines.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tovalen::scrape {

namespace {

// Both openings end in a hyphen, which is far rarer on a page than "<": the scan looks for hyphens and
// then at what stands before them.
constexpr std::string_view RankOpening = "<span class=\"num"; // then "-"
constexpr std::string_view TrendOpening = "<span class=\"icon";
constexpr int RowLinesAfter = 5;

// ASCII letters in either case, as the patterns match them; every other byte exactly.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::size_t at, std::string_view ascii) {
    if (text.size() - at < ascii.size())
        return false;
    for (std::size_t k = 0; k < ascii.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(text[at + k]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + ('a' - 'A'));
        if (c != static_cast<unsigned char>(ascii[k]))
            return false;
    }
    return true;
}

// Start of the line after the one that holds `at` (the page's size at the last line).
std::size_t NextLineStart(std::string_view page, std::size_t at) {
    const void* lineFeed = std::memchr(page.data() + at, '\n', page.size() - at);
    return lineFeed ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - page.data()) + 1 : page.size();
}

// Keeps, for every opening (up to its closing hyphen), the line it stands on and `linesAfter` more lines.
// It is shown every hyphen of the page in order and looks at what stands before it.
class LineKeeper {
public:
    LineKeeper(std::string_view page, std::string_view opening, int linesAfter)
        : m_page(page)
        , m_opening(opening)
        , m_linesAfter(linesAfter) {}

    // Looks at the hyphen at `hyphen`; the next hyphen worth showing it is at or after the returned offset.
    std::size_t AtHyphen(std::size_t hyphen) {
        if (hyphen < m_skipUntil)
            return m_skipUntil;
        if (hyphen < m_opening.size() || !StartsWithIgnoringAsciiCase(m_page, hyphen - m_opening.size(), m_opening))
            return hyphen + 1;
        const std::size_t openingAt = hyphen - m_opening.size();
        // The line start: the last line feed before the opening, looked for only since the last search.
        const std::string_view before = m_page.substr(m_lineSearchedFrom, openingAt - m_lineSearchedFrom);
        if (const std::size_t lineFeed = before.rfind('\n'); lineFeed != std::string_view::npos)
            m_lineStart = m_lineSearchedFrom + lineFeed + 1;
        const std::size_t nextLine = NextLineStart(m_page, openingAt);
        std::size_t end = nextLine;
        for (int k = 0; k < m_linesAfter && end < m_page.size(); ++k)
            end = NextLineStart(m_page, end);
        ++m_result.openingLines;
        // Windows of nearby openings overlap: what is kept already is not kept twice.
        if (end > m_keptUpTo) {
            const std::size_t from = std::max(m_lineStart, m_keptUpTo);
            if (!m_ranges.empty() && m_ranges.back().second == from)
                m_ranges.back().second = end;
            else
                m_ranges.emplace_back(from, end);
            m_keptUpTo = end;
        }
        // Another opening on the same line has the same window; one on a later line may reach further.
        m_skipUntil = nextLine;
        m_lineStart = nextLine;
        m_lineSearchedFrom = nextLine;
        return nextLine;
    }

    CandidateLines Take() {
        std::size_t size = 0;
        for (const auto& [from, to] : m_ranges)
            size += to - from;
        m_result.text.reserve(size);
        for (const auto& [from, to] : m_ranges)
            m_result.text.append(m_page.substr(from, to - from));
        return std::move(m_result);
    }

private:
    std::string_view m_page;
    std::string_view m_opening;
    int m_linesAfter;
    CandidateLines m_result;
    std::vector<std::pair<std::size_t, std::size_t>> m_ranges; // [from, to) of the page, in order, disjoint
    std::size_t m_keptUpTo = 0;
    std::size_t m_lineStart = 0;        // of the line that holds the opening
    std::size_t m_lineSearchedFrom = 0; // a line start; no line feed between it and `m_lineStart` is unseen
    std::size_t m_skipUntil = 0;        // the rest of the line of the last opening
};

// Shows every hyphen of the page to the keepers, skipping what none of them needs to see.
template <std::size_t N> void ShowHyphens(std::string_view page, LineKeeper (&keepers)[N]) {
    std::size_t at = 0;
    while (at < page.size()) {
        const void* found = std::memchr(page.data() + at, '-', page.size() - at);
        if (!found)
            break;
        const auto hyphen = static_cast<std::size_t>(static_cast<const char*>(found) - page.data());
        at = page.size();
        for (LineKeeper& keeper : keepers)
            at = std::min(at, keeper.AtHyphen(hyphen));
    }
}

} // namespace

CandidateLines RowCandidateLines(std::string_view page) {
    LineKeeper keepers[] = {{page, RankOpening, RowLinesAfter}};
    ShowHyphens(page, keepers);
    return keepers[0].Take();
}

CandidateLines TrendCandidateLines(std::string_view page) {
    LineKeeper keepers[] = {{page, TrendOpening, 0}};
    ShowHyphens(page, keepers);
    return keepers[0].Take();
}

BoardCandidateLines BoardPageCandidateLines(std::string_view page) {
    LineKeeper keepers[] = {{page, RankOpening, RowLinesAfter}, {page, TrendOpening, 0}};
    ShowHyphens(page, keepers);
    return {keepers[0].Take(), keepers[1].Take()};
}

} // namespace tovalen::scrape
