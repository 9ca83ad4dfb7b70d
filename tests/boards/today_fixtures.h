#pragma once
// The fixtures of today's ranking site (tests/fixtures/make_today.py) and the rows they must give, and the
// real captures of its endpoint when the shared pages are at hand.

#include <array>
#include <string>
#include <vector>

#include "boards/board_row.h"
#include "support/pages.h"

namespace tovalen::testsupport {

/// One row as the list shows it, UTF-8: rank, keyword, mark, search index, trend.
using Shown = std::array<std::string, 5>;

/// A real response of today's endpoint, or "" when the shared pages are not here.
inline std::string Capture(const std::string& date) {
    return ReadSharedPage("today/baidu-api-board-platform-web-realtime-" + date + ".json").value_or("");
}

/// The rows of a today's `.expected.tsv` fixture as shown; lines starting with "#" are comments.
inline std::vector<Shown> ExpectedShownRows(const std::string& name) {
    std::vector<Shown> rows;
    const std::string text = FixturePage(name);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        Shown row;
        std::size_t from = 0;
        for (std::size_t column = 0; column < row.size(); ++column) {
            const std::size_t tab = line.find('\t', from);
            row[column] = line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
            from = tab == std::string::npos ? line.size() : tab + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::string MarkText(boards::Mark mark) {
    return mark == boards::Mark::New ? "新" : mark == boards::Mark::Hot ? "热" : "-";
}

inline std::string TrendText(boards::Trend trend) {
    return trend == boards::Trend::Up     ? "▲"
           : trend == boards::Trend::Down ? "▼"
           : trend == boards::Trend::Same ? "-"
                                          : "";
}

/// The rows as the list would show them.
inline std::vector<Shown> ShownRows(const std::vector<boards::BoardRow>& rows) {
    std::vector<Shown> shown;
    for (const boards::BoardRow& row : rows)
        shown.push_back({row.rank, row.keyword, MarkText(row.mark), row.index, TrendText(row.trend)});
    return shown;
}

} // namespace tovalen::testsupport
