#pragma once
// A page built to make the scrapers' patterns work hard: about 10 MB of very long lines full of rank and
// trend spans that open but never close, rank spans that close but are never followed by a row (for a
// backtracking engine, every "\">" and "</span>" further on the line is another way to try), and rows cut
// short one byte before they would match. The scraper tests check the scrapers' answer on it; bench/scrape
// times it.

#include <cstddef>
#include <iterator>
#include <string>

namespace tovalen::testsupport {

inline std::string HostilePage(std::size_t size = 10u << 20) {
    constexpr std::size_t LineLength = 64 * 1024;
    const char* const lineUnits[] = {
        "<span class=\"num-\xD6\xD0\xCE\xC4 x=\"y\" ", // GBK 中文
        "<span class=\"icon-\xD6\xD0\xCE\xC4 x=\"y\" ",
        "<span class=\"num-x\">1</span>",
    };
    // A row that matches up to the 36 SPACEs, of which it has 35.
    const std::string almostRow = "<span class=\"num-top\">1</span>\r\n\t\t\t\t\t</td>\r\n" + std::string(35, ' ') +
                                  "\t\t<td class=\"keyword\">\r\n";
    std::string page;
    page.reserve(size + 2 * LineLength);
    for (std::size_t line = 0; page.size() < size; ++line) {
        const std::string unit = lineUnits[line % std::size(lineUnits)];
        for (std::size_t length = 0; length < LineLength; length += unit.size())
            page += unit;
        page += "\r\n";
        page += almostRow;
    }
    return page;
}

} // namespace tovalen::testsupport
