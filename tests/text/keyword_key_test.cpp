/*
 * Tests that KeywordKey turns a headline or keyword into a key: it drops Unicode format characters
 * (zero-width marks, bidi controls, soft hyphen and tag characters), turns every run of spaces,
 * tabs and line breaks into one ASCII space, and trims both ends. ASCII case, emoji and rare
 * characters stay as they are. Bytes that are not valid UTF-8 stay as they are too.
 */
#include "text/keyword_key.h"

#include <string>

#include <gtest/gtest.h>

namespace tovalen::text {
namespace {

TEST(KeywordKey, DropsFormatCharactersAndEvensOutSpaces) {
    struct Case {
        const char* name;
        std::string keyword;
        std::string key;
    };
    const Case cases[] = {
        {"plain headline", "国考成绩公布", "国考成绩公布"},
        {"zero-width space before the word, as the site sends it", "\u200B尼日利亚封杀加密货币交易",
         "尼日利亚封杀加密货币交易"},
        {"ZWNJ, ZWJ, word joiner and BOM inside", "国\u200C考\u200D成\u2060绩\uFEFF", "国考成绩"},
        {"bidi controls", "\u202A国考\u202C\u2066成绩\u2069", "国考成绩"},
        {"soft hyphen", "co\u00ADop", "coop"},
        {"tag characters (outside the BMP)", "旗\U000E0067\U000E007F帜", "旗帜"},
        {"the last format controls of Unicode 15", "a\U0001343Fb", "ab"},
        {"NBSP between words", "男生剪发被收费1万\u00A0理发店", "男生剪发被收费1万 理发店"},
        {"en space, ideographic space, narrow NBSP", "a\u2002b\u3000c\u202Fd", "a b c d"},
        {"TAB and line breaks", "a\tb\r\nc\u2028d", "a b c d"},
        {"a run of mixed spaces is one", "a \u00A0\u2002\u3000 b", "a b"},
        {"spaces around a format character are one run", "a \u200B b", "a b"},
        {"ends trimmed, format characters there too", "\u200B \u00A0a b\u3000\u200D ", "a b"},
        {"nothing but spaces and format characters", " \u200B\u00A0\uFEFF", ""},
        {"empty", "", ""},
        {"ASCII case is kept", "iPhone ABC", "iPhone ABC"},
        // Neighbours of the ranges: U+2010 (hyphen) and U+2065 (unassigned) stay.
        {"edges of the ranges", "\u200A\u2010\u205F\u2065\u2060", "\u2010 \u2065"},
        {"emoji and rare characters stay", "火箭🚀𠀀发射", "火箭🚀𠀀发射"},
        {"bytes that are not UTF-8 stay", "a\xFF b\xE2\x80", "a\xFF b\xE2\x80"},
        {"a cut-off zero-width space is no format character", "\xE2\x80 x", "\xE2\x80 x"},
        {"overlong NBSP is not UTF-8", "a\xC0\xA0z", "a\xC0\xA0z"},
    };
    // Each case compares the whole key, so one stray or missing byte anywhere fails it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeywordKey(c.keyword), c.key);
    }
}

} // namespace
} // namespace tovalen::text
