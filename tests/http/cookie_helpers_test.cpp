/*
 * Checks the cookie text helpers against tables of cases, each run under SCOPED_TRACE so a failure
 * names its row. The helpers covered are TextBetween's cut between two markers, CookieMerge's
 * merge of an old and a fresh cookie list, and the smaller name and list helpers. CookieMerge is
 * checked through its return and through both arguments, since it also writes the merged list back
 * into the old one.
 */
#include "http/cookie_helpers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/gbk_text.h"

namespace tovalen::http {
namespace {

TEST(CookieHelpers, TextBetween) {
    const std::string quoteLink = "href=\"x\">";
    const std::string placeholder(text::QuotePlaceholder);
    struct Case {
        const char* name;
        std::string text;
        std::string startMark;
        std::string endMark;
        // 1-based: 2 skips the first character, so "[a][b]" yields "b"; values below 1 count as 1.
        int startPos;
        bool ignoreCase;
        std::string expected;
    };
    // In the "marker byte inside a character" row, \xC4 and the '[' after it form one double-byte
    // character, so the cut starts at the second '['. An empty start marker cuts from the text's
    // start, and an empty end marker finds nothing.
    const Case cases[] = {
        {"header value", "Set-Cookie: a=1; path=/", "Set-Cookie:", ";", 1, false, " a=1"},
        {"placeholders in both markers", quoteLink, "href=" + placeholder, placeholder, 1, false, "x"},
        {"start marker missing", "abc", "x", "c", 1, false, ""},
        {"no end marker after the start", "a;b=", "b", ";", 1, false, ""},
        {"end marker right after the start", "ab", "a", "b", 1, false, ""},
        {"ignore case", "set-cookie: k=v;", "Set-Cookie:", ";", 1, true, " k=v"},
        {"exact case by default", "set-cookie: k=v;", "Set-Cookie:", ";", 1, false, ""},
        {"from a start position", "[a][b]", "[", "]", 2, false, "b"},
        {"start position below 1", "[a]", "[", "]", -3, false, "a"},
        {"end searched after the start marker", "]x[y]", "[", "]", 1, false, "y"},
        {"double-byte characters", "<\xC4\xE3>", "<", ">", 1, false, "\xC4\xE3"},
        {"marker byte inside a character", "\xC4[x[y]", "[", "]", 1, false, "y"},
        {"empty start marker", "ab;", "", ";", 1, false, "ab"},
        {"empty end marker", "ab", "a", "", 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept to show that TextBetween leaves its start-marker argument as it was.
        const std::string startMark = c.startMark;
        EXPECT_EQ(TextBetween(c.text, c.startMark, c.endMark, c.startPos, c.ignoreCase), c.expected);
        EXPECT_EQ(c.startMark, startMark);
    }
}

TEST(CookieHelpers, CookieMerge) {
    struct Case {
        const char* name;
        std::string oldCookies;
        std::string freshCookies;
        std::string merged;
        std::string freshAfter;
    };
    // Fresh pairs come first, then old pairs whose names no fresh pair has; pairs valued deleted
    // drop out, spaces go, and the fresh argument is left as given. In row one, b=5 stays,
    // c=deleted drops, and old b=2 and c=3 give way by name, so a=1 follows: "b=5; a=1".
    const Case cases[] = {
        {"fresh first, deleted dropped", "a=1; b=2; c=3", "b=5;c=deleted", "b=5; a=1", "b=5;c=deleted"},
        {"only fresh", "", "x=1", "x=1", "x=1"},
        {"only old", "x=1", "", "x=1", ""},
        {"both empty", "", "", "", ""},
        {"first of two old pairs with one name", "a=1;a=2", "", "a=1", ""},
        {"inner spaces removed", "k=a b", "", "k=ab", ""},
        {"full-width spaces removed", "k=\xA1\xA1v", "", "k=v", ""},
        {"exact repeats dropped", "", "a=1;a=1;b=2", "a=1; b=2", "a=1;a=1;b=2"},
        {"names are case-sensitive", "A=1", "a=2", "a=2; A=1", "a=2"},
        {"pair shorter than the marker", "deleted", "", "deleted", ""},
        {"old deleted pair dropped too", "a=deleted;b=1", "", "b=1", ""},
        {"pair without =", "flag;a=1", "flag", "flag; a=1", "flag"},
        {"final ; ignored", "a=1;", "b=2;", "b=2; a=1", "b=2;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These are copies because CookieMerge writes the merged list into its first argument.
        std::string oldCookies = c.oldCookies;
        std::string freshCookies = c.freshCookies;
        EXPECT_EQ(CookieMerge(oldCookies, freshCookies), c.merged);
        EXPECT_EQ(oldCookies, c.merged);
        EXPECT_EQ(freshCookies, c.freshAfter);
    }
}

TEST(CookieHelpers, ManyCookies) {
    std::string fresh;
    std::string old;
    for (int k = 0; k < 20000; ++k) {
        fresh += "f" + std::to_string(k) + "=1;";
        // Old names f0 to f99 all reappear among the fresh ones and give way. The merge therefore
        // holds 20000 fresh pairs, then 20000 o pairs: 40000 in all, ending on o19999.
        old += "f" + std::to_string(k % 100) + "=0;o" + std::to_string(k) + "=2;";
    }
    const std::string merged = CookieMerge(old, fresh);
    EXPECT_EQ(merged.substr(0, 13), "f0=1; f1=1; f");
    EXPECT_EQ(merged.substr(merged.size() - 10), "; o19999=2");
    EXPECT_EQ(text::Split(merged, "; ").size(), 40000u);
}

TEST(CookieHelpers, NamesAndLists) {
    // The name is the text before '=', or all of it when there is none, trimmed of ASCII and
    // full-width spaces only.
    EXPECT_EQ(CookieName(" a = 1"), "a");
    EXPECT_EQ(CookieName("flag"), "flag");
    EXPECT_EQ(CookieName("=v"), "");
    EXPECT_EQ(CookieName("\xA1\xA1n\xA1\xA1=v"), "n");
    EXPECT_EQ(CookieName("\tn=v"), "\tn"); // TAB is no space

    const std::vector<std::string> list = {"a=1", " b =2", "c"};
    EXPECT_TRUE(CookieNameInList(list, "b"));
    EXPECT_TRUE(CookieNameInList(list, "c"));
    EXPECT_FALSE(CookieNameInList(list, "A"));
    EXPECT_FALSE(CookieNameInList({}, "a"));

    // First occurrences stay, in their order; an empty separator leaves the text whole.
    EXPECT_EQ(DedupeList("a; b; a; b; c", "; "), "a; b; c");
    EXPECT_EQ(DedupeList("", "; "), "");
    EXPECT_EQ(DedupeList("a;;a;", ";"), "a;"); // the empty piece is an item too
    EXPECT_EQ(DedupeList("x", ""), "x");

    EXPECT_EQ(FindInList({}, "a"), -1);
    EXPECT_EQ(FindInList({"a"}, "A"), -1);
    // The result is the 0-based index of the last exact, case-sensitive match.
    EXPECT_EQ(FindInList({"b", "a", "a"}, "a"), 2);
}

} // namespace
} // namespace tovalen::http
