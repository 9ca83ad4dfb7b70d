#include "regex/regex_object.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pages.h"
#include "text/gbk_text.h"

namespace tovalen::regex {
namespace {

using text::Gbk;

std::vector<std::string> AllMatches(const RegexObject& re) {
    std::vector<std::string> texts;
    for (int i = 1; i <= re.GetMatchCount(); ++i)
        texts.push_back(re.GetMatchText(i));
    return texts;
}

TEST(RegexObject, NothingToGiveIsEmpty) {
    RegexObject re;
    EXPECT_EQ(re.GetMatchCount(), 0); // before any Create
    EXPECT_EQ(re.GetPattern(), "");
    EXPECT_EQ(re.Replace("x"), "");
    EXPECT_EQ(re.GetMatchText(1), "");

    ASSERT_TRUE(re.Create("(a)(b)?", ""));
    EXPECT_EQ(re.GetMatchCount(), 0);
    EXPECT_EQ(re.GetSubMatchCount(), 0);
    EXPECT_EQ(re.GetMatchText(1), "");
    EXPECT_EQ(re.Replace("x"), "");

    ASSERT_TRUE(re.Create("(a)(b)?", "xa"));
    ASSERT_EQ(re.GetMatchCount(), 1);
    EXPECT_EQ(re.GetSubMatchCount(), 2);
    struct Case {
        int i;
        int j;
        const char* expected;
    };
    const Case cases[] = {{1, 1, "a"}, {1, 2, ""}, {1, 3, ""}, {1, 0, ""}, {0, 1, ""}, {2, 1, ""}, {-1, 1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
        int position = 99;
        EXPECT_EQ(re.GetSubMatchText(c.i, c.j, &position), c.expected);
        EXPECT_EQ(position, *c.expected ? 1 : -1); // -1: the text has no place in the subject
    }
    EXPECT_EQ(re.GetMatchText(0), "");
    EXPECT_EQ(re.GetMatchText(2), "");

    ASSERT_TRUE(re.Create("x", "xyz"));
    EXPECT_EQ(re.GetSubMatchCount(), 0); // a pattern without groups
}

TEST(RegexObject, RejectedPatternFailsAndTheObjectStaysUsable) {
    const char* rejected[] = {"(a", "a)", "[z-a]", "*a", "a{2,1}", "(*UCP)\\w", "\\C", "(?<n>a)(?<n>b)"};
    RegexObject re;
    for (const char* pattern : rejected) {
        SCOPED_TRACE(pattern);
        ASSERT_TRUE(re.Create("(a)", "a")); // results of an earlier Create are gone after a failed one
        EXPECT_FALSE(re.Create(pattern, "a"));
        EXPECT_EQ(re.GetMatchCount(), 0);
        EXPECT_EQ(re.GetSubMatchCount(), 0);
        EXPECT_EQ(re.GetMatchText(1), "");
        EXPECT_EQ(re.Replace("x"), "");
        EXPECT_EQ(re.GetPattern(), pattern); // the engine still holds the pattern it was given
    }
    EXPECT_TRUE(re.Create("a+", "baa"));
    EXPECT_EQ(re.GetMatchText(1), "aa");
}

TEST(RegexObject, Options) {
    struct Case {
        const char* name;
        std::string pattern;
        std::string subject;
        bool caseSensitive;
        bool multiline;
        bool global;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ignore case", "abc", "xABCabc", false, true, true, {"ABC", "abc"}},
        {"case sensitive", "abc", "xABCabc", true, true, true, {"abc"}},
        {"not global: the first match", "a.", "a1a2a3", false, true, false, {"a1"}},
        {"multiline ^", "^b.", "a\nb1\nb2", false, true, true, {"b1", "b2"}},
        {"without multiline ^ is the start", "^b.", "a\nb1\nb2", false, false, true, {}},
        {"without multiline $ is the very end", "a$", "a\n", false, false, true, {}},
        {"multiline $ before a line feed", "a$", "a\na", false, true, true, {"a", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexObject re;
        ASSERT_TRUE(re.Create(c.pattern, c.subject, c.caseSensitive, c.multiline, c.global));
        EXPECT_EQ(AllMatches(re), c.expected);
    }

    // The defaults: case ignored, multiline, global.
    RegexObject re;
    ASSERT_TRUE(re.Create("^a", "A\na"));
    EXPECT_EQ(AllMatches(re), (std::vector<std::string>{"A", "a"}));
    // Patterns are cached with their options: the same text with another option is another pattern.
    ASSERT_TRUE(re.Create("^a", "A\na", true));
    EXPECT_EQ(AllMatches(re), (std::vector<std::string>{"a"}));
    ASSERT_TRUE(re.Create("^a", "A\na", false, false));
    EXPECT_EQ(AllMatches(re), (std::vector<std::string>{"A"}));
}

TEST(RegexObject, EcmaScriptLikeSyntaxAndSemantics) {
    const std::string ni = Gbk("你");
    const std::string hao = Gbk("好");
    struct Case {
        const char* name;
        std::string pattern;
        std::string subject;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"dot takes one Chinese character", "<.>", "<" + ni + "><" + ni + hao + ">", {"<" + ni + ">"}},
        {"dot never takes a line feed", "a.b", "a\nb a\rb", {"a\rb"}},
        {"\\w is ASCII only", "\\w+", "ab_1" + ni + "c", {"ab_1", "c"}},
        {"[^\\w] takes a Chinese character", "=[^\\w]", "=" + ni + "=a", {"=" + ni}},
        {"\\s does not take the full-width space", "\\s", "\xA1\xA1", {}},
        {"lazy quantifier", "<(.*?)>", "<a><b>", {"<a>", "<b>"}},
        {"greedy quantifier", "<.*>", "<a><b>", {"<a><b>"}},
        {"leftmost match wins", "b|ab", "xab", {"ab"}},
        {"\\u names a character", "\\u4F60", "a" + ni, {ni}},
        {"backreference to a group that took no part", "(a)?b\\1", "b", {"b"}},
        // Empty matches: the next search starts one character further, as in ECMAScript.
        {"empty matches", "a*", "baac", {"", "aa", "", ""}},
        {"empty match then no retry at the same place", "|b", "b", {"", ""}},
        {"empty match after a Chinese character", "", ni, {"", ""}},
        {"a hyphen first in a class is literal", "[-\\w]+", "utf-8\"", {"utf-8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexObject re;
        ASSERT_TRUE(re.Create(c.pattern, c.subject));
        EXPECT_EQ(AllMatches(re), c.expected);
    }
}

TEST(RegexObject, QuotePlaceholder) {
    const std::string pattern =
        "href=" + std::string(text::QuotePlaceholder) + "(.*?)" + std::string(text::QuotePlaceholder);
    const std::string subject = "<a href=\"x\">";
    RegexObject re;
    ASSERT_TRUE(re.Create(pattern, subject, false, true, true, true));
    EXPECT_EQ(re.GetPattern(), "href=\"(.*?)\"");
    EXPECT_EQ(re.GetSubMatchText(1, 1), "x");

    ASSERT_TRUE(re.Create(pattern, subject));
    EXPECT_EQ(re.GetPattern(), pattern);
    EXPECT_EQ(re.GetMatchCount(), 0);
    ASSERT_TRUE(
        re.Create(pattern, "href=" + std::string(text::QuotePlaceholder) + "y" + std::string(text::QuotePlaceholder)));
    EXPECT_EQ(re.GetSubMatchText(1, 1), "y"); // the five bytes match themselves

    // The expansion steps over double-byte characters: 23 inside no character, but "D2 FD BA C5" must
    // start on a character boundary. Here the bytes "#" D2 FD BA C5 are preceded by a lone lead byte C4,
    // which swallows the "#" as its trail byte (C4 23 is no GBK character, but the text rules pair it).
    const std::string swallowed = "\xC4" + std::string(text::QuotePlaceholder);
    ASSERT_TRUE(re.Create(swallowed, "", false, true, true, true));
    EXPECT_EQ(re.GetPattern(), swallowed);
}

TEST(RegexObject, TextsComeBackAsTheirBytes) {
    const std::string ni = Gbk("你");
    struct Case {
        const char* name;
        std::string subject;
        std::string expected;
    };
    const Case cases[] = {
        {"Chinese", "<" + ni + Gbk("中国女排") + ">", ni + Gbk("中国女排")},
        {"invalid byte", "<\xFF>", "\xFF"},
        {"lone lead byte before ASCII", "<\xC4>", "\xC4"},
        {"euro sign byte", "<\x80>", "\x80"},
        {"zero byte", std::string("<\0>", 3), std::string("\0", 1)},
        {"user-defined area pair", "<\xAA\xA1>", "\xAA\xA1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexObject re;
        ASSERT_TRUE(re.Create("<(.*?)>", c.subject));
        ASSERT_EQ(re.GetMatchCount(), 1);
        EXPECT_EQ(re.GetSubMatchText(1, 1), c.expected);
        EXPECT_EQ(re.GetMatchText(1), c.subject);
    }
    // An invalid byte in the pattern matches the same byte in the subject.
    RegexObject re;
    ASSERT_TRUE(re.Create("\xFF(.)", "a\xFF\xC4\xE3"));
    EXPECT_EQ(re.GetSubMatchText(1, 1), ni);
}

// Positions are exact byte offsets in the GBK subject, even where an equal text occurs earlier.
TEST(RegexObject, Positions) {
    const std::string ni = Gbk("你");
    const std::string subject = ni + ni + "aXa" + ni + "\xFF" + "b";
    RegexObject re;
    ASSERT_TRUE(re.Create("X(a)(z)?.(.)(b)", subject));
    int position = 0;
    EXPECT_EQ(re.GetMatchText(1, &position), "Xa" + ni + "\xFF" + "b");
    EXPECT_EQ(position, 5);
    EXPECT_EQ(re.GetSubMatchText(1, 1, &position), "a");
    EXPECT_EQ(position, 6); // not 4, where the first "a" stands
    EXPECT_EQ(re.GetSubMatchText(1, 2, &position), "");
    EXPECT_EQ(position, -1); // the group took no part
    EXPECT_EQ(re.GetSubMatchText(1, 3, &position), "\xFF");
    EXPECT_EQ(position, 9);
    EXPECT_EQ(re.GetSubMatchText(1, 4, &position), "b");
    EXPECT_EQ(position, 10);

    ASSERT_TRUE(re.Create("$", subject, false, false));
    EXPECT_EQ(re.GetMatchText(1, &position), "");
    EXPECT_EQ(position, static_cast<int>(subject.size())); // an empty match has its place

    // Many matches over a long subject: each position still exact.
    std::string longSubject;
    for (int k = 0; k < 3000; ++k)
        longSubject += ni + "<" + std::to_string(k) + ">";
    ASSERT_TRUE(re.Create("<(\\d+)>", longSubject));
    ASSERT_EQ(re.GetMatchCount(), 3000);
    for (int i = 1; i <= 3000; i += 97) {
        re.GetSubMatchText(i, 1, &position);
        const std::string expected = ni + "<" + std::to_string(i - 1) + ">";
        EXPECT_EQ(longSubject.compare(static_cast<std::size_t>(position) - 3, expected.size(), expected), 0) << i;
    }
}

TEST(RegexObject, LargeSubjects) {
    // 10 MB of near-misses in short lines: no match, no crash.
    std::string page;
    while (page.size() < 10u << 20)
        page += "<span class=\"icon-rise\">12345</spa \xC4\xE3\xFF\r\n";
    RegexObject re;
    ASSERT_TRUE(re.Create("<span class=\"icon-(.*?)\">(.*?)</span>", page, false, false, true, true));
    EXPECT_EQ(re.GetMatchCount(), 0);

    // Many matches over a large page.
    std::string rows;
    for (int k = 0; k < 100000; ++k)
        rows += "<span class=\"icon-fall\">" + std::to_string(k) + "</span>\r\n";
    ASSERT_TRUE(re.Create("<span class=\"icon-(.*?)\">(.*?)</span>", rows, false, false, true, true));
    ASSERT_EQ(re.GetMatchCount(), 100000);
    EXPECT_EQ(re.GetSubMatchText(100000, 2), "99999");

    // A long line with a lazy group inside it.
    const std::string line = "<a>" + std::string(2u << 20, 'x') + "</a>";
    ASSERT_TRUE(re.Create("<a>(.*?)</a>", line));
    EXPECT_EQ(re.GetSubMatchText(1, 1).size(), 2u << 20);
}

TEST(RegexObject, RealTimeBoardPage) {
    const std::string page = testsupport::ReadSharedPage("buzz-b1-realtime.html").value_or("");
    if (page.empty()) {
        if (testsupport::SharedPagesRequired())
            FAIL() << "shared pages missing from " << TOVALEN_SHARED_PAGES;
        GTEST_SKIP() << "shared pages not available";
    }
    RegexObject re;
    ASSERT_TRUE(re.Create("<span class=\"icon-(.*?)\">(.*?)</span>", page, false, false, true, true));
    ASSERT_EQ(re.GetMatchCount(), 50);
    EXPECT_EQ(re.GetSubMatchText(1, 1), "fall");
    EXPECT_EQ(re.GetSubMatchText(1, 2), "288726");
    int rise = 0;
    for (int i = 1; i <= re.GetMatchCount(); ++i)
        rise += re.GetSubMatchText(i, 1) == "rise";
    EXPECT_EQ(rise, 7);

    ASSERT_TRUE(re.Create("<a class=\"list-title\" target=\"_blank\" href=\".*?\" href_top=\".*?\">(.*?)</a>", page,
                          false, false));
    ASSERT_EQ(re.GetMatchCount(), 50);
    EXPECT_EQ(re.GetSubMatchText(1, 1), Gbk("中国女排零封美国"));

    ASSERT_TRUE(re.Create("<meta.+?charset=[^\\w]?([-\\w]+)", page.substr(0, 1024)));
    EXPECT_EQ(re.GetSubMatchText(1, 1), "gb2312");
}

} // namespace
} // namespace tovalen::regex
