#include "text/gbk_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovalen::text {
namespace {

// 你 = C4 E3, 好 = BA C3, 啊 = B0 A1, full-width space = A1 A1. Several GBK trail bytes are ASCII letters:
// 丂 = 81 40 ("@"), 乣 = 81 61 ("a"), 丄 = 81 41 ("A").
const std::string Ni = "\xC4\xE3";
const std::string Hao = "\xBA\xC3";
const std::string FullSpace = "\xA1\xA1";

TEST(TextRules, Search) {
    struct Case {
        const char* name;
        std::string text;
        std::string needle;
        int start;
        bool ignoreCase;
        int expected;
    };
    const Case cases[] = {
        {"first byte", "abcabc", "abc", 1, false, 1},
        {"from a later start", "abcabc", "abc", 2, false, 4},
        {"start below 1 is the first byte", "abc", "a", -7, false, 1},
        {"start past the end", "abc", "c", 4, false, NotFound},
        {"start on the last byte", "abc", "c", 3, false, 3},
        {"not found", "abc", "x", 1, false, NotFound},
        {"needle longer than text", "ab", "abc", 1, false, NotFound},
        {"exact case by default", "Set-Cookie", "set-cookie", 1, false, NotFound},
        {"ignore case folds A-Z", "Set-Cookie", "SET-COOKIE", 1, true, 1},
        {"ignore case does not fold non-ASCII", "\xC4\xE3", "\xE4\xE3", 1, true, NotFound},
        {"double-byte needle", "a" + Ni + Hao, Hao, 1, false, 4},
        // 0xE3 occurs only as the trail of 你: a search for it finds nothing.
        {"byte only as a trail byte", Ni + Ni, "\xE3", 1, false, NotFound},
        // "@" occurs only as the trail of 丂 (81 40) and then as itself at byte 3.
        {"ASCII trail byte is skipped", "\x81\x40@", "@", 1, false, 3},
        {"ASCII trail byte skipped ignoring case", "\x81\x61", "A", 1, true, NotFound},
        {"trail letter never folds to match", "x\x81\x41", "x\x81\x61", 1, true, NotFound},
        {"trail letter exact", "x\x81\x61", "x\x81\x61", 1, true, 1},
        // A start inside a character moves on to the next character; it never begins on the trail byte.
        {"start on a trail byte", Ni + "\xE3" + "x", "\xE3", 2, false, 3},
        {"lead byte at the end is its own char", "ab\xC4", "\xC4", 1, false, 3},
        {"empty needle", "abc", "", 2, false, 2},
        {"empty needle, start below 1", "abc", "", 0, false, 1},
        {"empty needle past the end", "abc", "", 4, false, NotFound},
        {"empty needle in empty text", "", "", 1, false, NotFound},
        {"zero bytes are bytes", std::string("a\0b", 3), "b", 1, false, 3},
        // A GB18030 four-byte code (U+1F600 = 94 39 FC 36) steps as two pairs: its digits never match.
        {"digit inside a four-byte code",
         "\x94\x39\xFC\x36"
         "96",
         "9", 1, false, 5},
        {"digit inside a four-byte code, later start",
         "\x94\x39\xFC\x36"
         "96",
         "6", 2, false, 6},
        {"four-byte code found whole", "a\x94\x39\xFC\x36", "\x94\x39\xFC\x36", 1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Search(c.text, c.needle, c.start, c.ignoreCase), c.expected);
    }
}

TEST(TextRules, CaseFoldingComparisons) {
    struct Case {
        const char* name;
        std::string text;
        std::string other;
        bool startsWith;
        bool equals;
    };
    const Case cases[] = {
        {"same letters, other case", "Location: /a", "LOCATION: /A", true, true},
        {"prefix only", "Location: /a", "location: ", true, false},
        {"longer than the text", "Loc", "Location", false, false},
        {"empty prefix", "abc", "", true, false},
        {"both empty", "", "", true, true},
        // 乣 is 81 61: its trail byte "a" is not a letter and never folds to "A".
        {"trail letter does not fold", "x\x81\x61", "X\x81\x41", false, false},
        {"trail letter exact", "x\x81\x61", "X\x81\x61", true, true},
        {"non-ASCII letters do not fold", "\xC4\xE3", "\xE4\xE3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartsWithIgnoreCase(c.text, c.other), c.startsWith);
        EXPECT_EQ(EqualsIgnoreCase(c.text, c.other), c.equals);
    }
}

TEST(TextRules, Split) {
    struct Case {
        std::string text;
        std::string delimiter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a;b;c", ";", {"a", "b", "c"}},
        {"a;;b", ";", {"a", "", "b"}},
        {";a", ";", {"", "a"}},
        {"a;", ";", {"a"}},
        {"a;;", ";", {"a", ""}},
        {";", ";", {""}},
        {"", ";", {}},
        {"abc", "", {"abc"}},
        {"a; b; c", "; ", {"a", "b", "c"}},
        {"no delimiter", ";", {"no delimiter"}},
        // 81 7B is one character whose trail byte is "{": that "{" is no delimiter.
        {"x\x81{y{z", "{", {"x\x81{y", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.delimiter);
        EXPECT_EQ(Split(c.text, c.delimiter), c.expected);
    }
}

TEST(TextRules, TrimAndRemoveSpaces) {
    struct Case {
        std::string text;
        std::string trimmed;
        std::string withoutSpaces;
    };
    const Case cases[] = {
        {"  a b  ", "a b", "ab"},
        {FullSpace + "a" + FullSpace + "b" + FullSpace, "a" + FullSpace + "b", "ab"},
        {"\ta\r\n", "\ta\r\n", "\ta\r\n"}, // TAB, CR and LF are never spaces
        {"   ", "", ""},
        {FullSpace + " " + FullSpace, "", ""},
        {"", "", ""},
        // 啊 (B0 A1) followed by a lone A1: the A1 A1 inside is no full-width space.
        {"\xB0\xA1\xA1", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
        {" \xB0\xA1\xA1\xA1 ", "\xB0\xA1", "\xB0\xA1"}, // 啊 and a full-width space
        // A1 B0 (a left double quote) followed by a full-width space.
        {"\xA1\xB0\xA1\xA1", "\xA1\xB0", "\xA1\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Trim(c.text), c.trimmed);
        EXPECT_EQ(RemoveAllSpaces(c.text), c.withoutSpaces);
    }
}

TEST(TextRules, ReplaceAll) {
    EXPECT_EQ(ReplaceAll("a#b#c", "#", "--"), "a--b--c");
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba"); // left to right, no overlap
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("ABC abc", "b", "_", true), "A_C a_c");
    EXPECT_EQ(ReplaceAll(Ni + "\xE3", "\xE3", "x"), Ni + "x"); // the trail of 你 stays
    const std::string pattern = "href=" + std::string(QuotePlaceholder) + "x" + std::string(QuotePlaceholder);
    EXPECT_EQ(ReplaceAll(pattern, QuotePlaceholder, "\""), "href=\"x\"");
}

// 10 MB inputs: every rule walks a text once, so these finish quickly and give exact results.
TEST(TextRules, LargeInputs) {
    const std::size_t size = 10u << 20;
    const std::string leads(size, '\x81'); // 5 M characters 81 81
    EXPECT_EQ(Search(leads, "\x81\x81", static_cast<int>(size) - 2), static_cast<int>(size) - 1);
    EXPECT_EQ(Search(leads, "\x81\x81", static_cast<int>(size) - 2, true), static_cast<int>(size) - 1);
    EXPECT_EQ(Search(leads + "\x81", "\x81@"), NotFound);

    std::string cookies;
    while (cookies.size() < size)
        cookies += "a=1;;";
    const std::vector<std::string> pieces = Split(cookies, ";");
    ASSERT_EQ(pieces.size(), cookies.size() / 5 * 2); // the empty piece after the final ";" is dropped
    EXPECT_EQ(pieces.front(), "a=1");
    EXPECT_EQ(pieces[1], "");
    EXPECT_EQ(pieces.back(), "");

    const std::string spaces = std::string(size, ' ') + "x" + std::string(size / 2, ' ');
    EXPECT_EQ(Trim(spaces), "x");
    EXPECT_EQ(RemoveAllSpaces(spaces), "x");
    EXPECT_EQ(ReplaceAll(cookies, ";;", ";").size(), cookies.size() / 5 * 4);
}

TEST(TextRules, GbkConvertsUtf8Literals) {
    EXPECT_EQ(Gbk("新"), "\xD0\xC2");
    EXPECT_EQ(Gbk("▲▼"), "\xA1\xF8\xA8\x8B");
    EXPECT_EQ(Gbk("Tovalen  —  实时热点"), "Tovalen  \xA1\xAA  \xCA\xB5\xCA\xB1\xC8\xC8\xB5\xE3");
    EXPECT_EQ(Gbk("#引号"), QuotePlaceholder);
    EXPECT_EQ(Gbk("é"), "\xA8\xA6");
    EXPECT_EQ(Gbk("😀a"), "?a"); // outside GBK: one "?" per character
    EXPECT_EQ(Gbk("\xFF\xC3(a"), "?"
                                 "?(a");   // broken UTF-8: one "?" per bad byte
    EXPECT_EQ(Gbk("\xE4\xBD"), "??");      // cut-off sequence
    EXPECT_EQ(Gbk("\xC0\xAF"), "??");      // overlong "/"
    EXPECT_EQ(Gbk("\xED\xA0\x80"), "???"); // encoded surrogate
    EXPECT_EQ(Gbk(""), "");
}

} // namespace
} // namespace tovalen::text
