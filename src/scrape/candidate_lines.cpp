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
CandidateLines KeepLines(std::string_view page, std::string_view opening, int linesAfter) {
    CandidateLines result;
    std::vector<std::pair<std::size_t, std::size_t>> ranges; // [from, to) of the page, in order, disjoint
    std::size_t keptUpTo = 0;
    std::size_t lineStart = 0;        // of the line that holds the opening
    std::size_t lineSearchedFrom = 0; // a line start; no line feed between it and `lineStart` is unseen
    std::size_t at = 0;
    while (at < page.size()) {
        const void* found = std::memchr(page.data() + at, '-', page.size() - at);
        if (!found)
            break;
        const auto hyphen = static_cast<std::size_t>(static_cast<const char*>(found) - page.data());
        at = hyphen + 1;
        if (hyphen < opening.size() || !StartsWithIgnoringAsciiCase(page, hyphen - opening.size(), opening))
            continue;
        const std::size_t openingAt = hyphen - opening.size();
        // The line start: the last line feed before the opening, looked for only since the last search.
        const std::string_view before = page.substr(lineSearchedFrom, openingAt - lineSearchedFrom);
        if (const std::size_t lineFeed = before.rfind('\n'); lineFeed != std::string_view::npos)
            lineStart = lineSearchedFrom + lineFeed + 1;
        const std::size_t nextLine = NextLineStart(page, openingAt);
        std::size_t end = nextLine;
        for (int k = 0; k < linesAfter && end < page.size(); ++k)
            end = NextLineStart(page, end);
        ++result.openingLines;
        // Windows of nearby openings overlap: what is kept already is not kept twice.
        if (end > keptUpTo) {
            const std::size_t from = std::max(lineStart, keptUpTo);
            if (!ranges.empty() && ranges.back().second == from)
                ranges.back().second = end;
            else
                ranges.emplace_back(from, end);
            keptUpTo = end;
        }
        // Another opening on the same line has the same window; one on a later line may reach further.
        at = nextLine;
        lineStart = nextLine;
        lineSearchedFrom = nextLine;
    }
    std::size_t size = 0;
    for (const auto& [from, to] : ranges)
        size += to - from;
    result.text.reserve(size);
    for (const auto& [from, to] : ranges)
        result.text.append(page.substr(from, to - from));
    return result;
}

} // namespace

CandidateLines RowCandidateLines(std::string_view page) {
    return KeepLines(page, RankOpening, 5);
}

CandidateLines TrendCandidateLines(std::string_view page) {
    return KeepLines(page, TrendOpening, 0);
}

} // namespace tovalen::scrape
