#pragma once
// The fixed patterns that find ranking rows and trend spans on a board page. They describe the page's
// markup byte for byte, CR LF and the runs of TABs and SPACEs included, so they are built from a table
// of segments rather than typed as one literal.

#include <span>
#include <string>
#include <string_view>

namespace tovalen::scrape {

/// One piece of a pattern: `text` written `repeat` times.
struct PatternSegment {
    std::string_view text;
    int repeat = 1;
};

/// The ranking row as the page writes it: rank span, end of the rank cell, keyword cell with its title
/// link, and the rest of the link's line up to the next link (where the "icon icon-new" marker sits).
inline constexpr PatternSegment RowSegments[] = {
    {"<span class=\"num-.*?\">(.*?)</span>"},
    {"\r\n"},
    {"\t", 5},
    {"</td>"},
    {"\r\n"},
    {" ", 36},
    {"\t", 2},
    {"<td class=\"keyword\">"},
    {"\r\n"},
    {" ", 12},
    {"\r\n"},
    {" ", 28},
    {"<a class=\"list-title\" target=\"_blank\" href=\".*?\" href_top=\".*?\">(.*?)</a>"},
    {"\r\n"},
    {" ", 12},
    {"\t", 3},
    {"(.*?)<a href=\".*?</a>"},
};

/// The title link of RowPattern3, which does without the href_top attribute.
inline constexpr PatternSegment TitleLinkWithoutHrefTop = {
    "<a class=\"list-title\" target=\"_blank\" href=\".*?\">(.*?)</a>"};

/// The segments one after another.
std::string JoinSegments(std::span<const PatternSegment> segments);

/// Rank, keyword and the text before the next link (three groups); 261 bytes.
extern const std::string RowPattern1;
/// Rank and keyword (two groups): RowPattern1 up to the title link; 223 bytes.
extern const std::string RowPattern2;
/// Rank and keyword (two groups): RowPattern2 with a title link without href_top; 208 bytes.
extern const std::string RowPattern3;
/// Trend word (group 1: the class after "icon-") and search index (group 2); 37 bytes.
extern const std::string TrendPattern;

} // namespace tovalen::scrape
