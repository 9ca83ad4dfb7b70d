/*
 * Checks the fixed scrape patterns three ways: their total lengths, the byte count of each row
 * segment joined alone, and a byte-for-byte spelling rebuilt from literal markup with its CR LF,
 * tab and space runs. The three row patterns share one rank cell and differ only in the title link
 * and what follows it.
 */
#include "scrape/board_patterns.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace tovalen::scrape {
namespace {

TEST(BoardPatterns, HaveTheLengthsOfTheirSegments) {
    EXPECT_EQ(RowPattern1.size(), 261u);
    EXPECT_EQ(RowPattern2.size(), 223u);
    EXPECT_EQ(RowPattern3.size(), 208u);
    EXPECT_EQ(TrendPattern.size(), 37u);
}

TEST(BoardPatterns, SegmentsHaveTheirByteCounts) {
    // These add up to 261, RowPattern1's length; the first thirteen give 223, RowPattern2's, and
    // the first twelve (150) plus the 58-byte link without href_top give RowPattern3's 208.
    const std::size_t expected[] = {34, 2, 5, 5, 2, 36, 2, 20, 2, 12, 2, 28, 73, 2, 12, 3, 21};
    ASSERT_EQ(std::size(RowSegments), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(::testing::Message() << "segment " << k + 1);
        EXPECT_EQ(JoinSegments({&RowSegments[k], 1}).size(), expected[k]);
    }
    EXPECT_EQ(JoinSegments({&TitleLinkWithoutHrefTop, 1}).size(), 58u);
}

TEST(BoardPatterns, SpellTheRowMarkupByteForByte) {
    // The shared prefix of all three row patterns, 150 bytes, matching segments 1 to 12.
    const std::string rankCell = "<span class=\"num-.*?\">(.*?)</span>\r\n\t\t\t\t\t</td>\r\n" + std::string(36, ' ') +
                                 "\t\t<td class=\"keyword\">\r\n" + std::string(12, ' ') + "\r\n" +
                                 std::string(28, ' ');
    const std::string titleLink = "<a class=\"list-title\" target=\"_blank\" href=\".*?\" href_top=\".*?\">(.*?)</a>";
    EXPECT_EQ(RowPattern2, rankCell + titleLink);
    EXPECT_EQ(RowPattern1, rankCell + titleLink + "\r\n" + std::string(12, ' ') + "\t\t\t(.*?)<a href=\".*?</a>");
    EXPECT_EQ(RowPattern3, rankCell + "<a class=\"list-title\" target=\"_blank\" href=\".*?\">(.*?)</a>");
    EXPECT_EQ(TrendPattern, "<span class=\"icon-(.*?)\">(.*?)</span>");
    // Line ends, tabs and spaces are raw bytes in the patterns, never escape sequences, so no
    // pattern holds a backslash.
    for (const std::string* pattern : {&RowPattern1, &RowPattern2, &RowPattern3, &TrendPattern})
        EXPECT_TRUE(std::none_of(pattern->begin(), pattern->end(), [](char c) { return c == '\\'; }));
}

} // namespace
} // namespace tovalen::scrape
