/*
 * Builds the board's pattern strings at static initialization by joining text segments.
 */
#include "scrape/board_patterns.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace tovalen::scrape {

// A segment is appended `repeat` times, so a repeat of zero or less leaves it out.
std::string JoinSegments(std::span<const PatternSegment> segments) {
    std::string joined;
    for (const PatternSegment& segment : segments)
        for (int i = 0; i < segment.repeat; ++i)
            joined += segment.text;
    return joined;
}

namespace {

std::string RowPattern3Text() {
    std::array<PatternSegment, 13> segments{};
    std::copy_n(std::begin(RowSegments), 12, segments.begin());
    // RowPattern3 is the first twelve row segments followed by TitleLinkWithoutHrefTop.
    segments[12] = TitleLinkWithoutHrefTop;
    return JoinSegments(segments);
}

} // namespace

const std::string RowPattern1 = JoinSegments(RowSegments);
// RowPattern2 keeps only the first thirteen row segments.
const std::string RowPattern2 = JoinSegments(std::span(RowSegments).first(13));
const std::string RowPattern3 = RowPattern3Text();
// Both groups are lazy: the first one takes the class suffix and the second the span's text.
const std::string TrendPattern = "<span class=\"icon-(.*?)\">(.*?)</span>";

} // namespace tovalen::scrape
