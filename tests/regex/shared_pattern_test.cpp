// Patterns compiled once for the process: the same results as the pattern given as text, from any thread.

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "regex/regex_object.h"
#include "text/gbk_text.h"

namespace tovalen::regex {
namespace {

using text::Gbk;

// Everything a caller can read back from an object, with positions.
struct Results {
    bool created = false;
    std::string pattern;
    int subMatchCount = 0;
    std::vector<std::vector<std::pair<std::string, int>>> matches; // per match: the match, then each group
    std::string replaced;
    friend bool operator==(const Results&, const Results&) = default;
};

Results Read(const RegexObject& re, bool created) {
    Results results;
    results.created = created;
    results.pattern = re.GetPattern();
    results.subMatchCount = re.GetSubMatchCount();
    for (int i = 1; i <= re.GetMatchCount(); ++i) {
        auto& match = results.matches.emplace_back();
        int position = -2;
        std::string text = re.GetMatchText(i, &position);
        match.emplace_back(std::move(text), position);
        for (int j = 1; j <= re.GetSubMatchCount(); ++j) {
            text = re.GetSubMatchText(i, j, &position);
            match.emplace_back(std::move(text), position);
        }
    }
    results.replaced = re.Replace("[$1]");
    return results;
}

struct Options {
    bool caseSensitive = false;
    bool multiline = true;
    bool global = true;
    bool expandQuotePlaceholder = false;
};

Results WithText(const std::string& pattern, const std::string& subject, Options o) {
    RegexObject re;
    const bool created = re.Create(pattern, subject, o.caseSensitive, o.multiline, o.global, o.expandQuotePlaceholder);
    return Read(re, created);
}

Results WithShared(const std::string& pattern, const std::string& subject, Options o) {
    const SharedPattern shared(pattern, o.caseSensitive, o.multiline, o.expandQuotePlaceholder);
    RegexObject re;
    const bool created = re.Create(shared, subject, o.global);
    return Read(re, created);
}

// Every character of GBK, each double-byte one and each single byte, then some invalid bytes.
std::string EveryGbkCharacter() {
    std::string text;
    for (int b = 0x01; b <= 0xFF; ++b)
        text += static_cast<char>(b);
    text += "\n";
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F)
                text += {static_cast<char>(lead), static_cast<char>(trail)};
        text += "\n";
    }
    return text + "\x81\x22\xFF\x80\n";
}

// The table covers both ways a shared pattern runs: code unit by code unit (printable ASCII without
// escapes) and as UTF-16 (escapes, other characters).
TEST(SharedPattern, SameResultsAsThePatternText) {
    const std::string chinese = Gbk("中国女排 Kk Ss 零封美国\r\n第二行 abc\n\xFF\x81\"end");
    struct Case {
        const char* name;
        std::string pattern;
        std::string subject;
        Options options;
    };
    const Case cases[] = {
        {"lazy groups", "<b>(.*?)</b>", Gbk("<b>中</b><B>文</B>\n<b>x\n</b>"), {}},
        {"case-sensitive", "<b>(.*?)</b>", Gbk("<b>中</b><B>文</B>"), {.caseSensitive = true}},
        {"letters either case", "[k-s]+", chinese, {}},
        {"not letters", "[^a-z \\r\\n]+", chinese, {}},
        {"dot takes a character", "(.)(.)", chinese, {}},
        {"anchors, multiline", "^(.*)$", chinese, {}},
        {"anchors, one line", "^(.*)$", chinese, {.multiline = false}},
        {"first match only", "[a-z]+", chinese, {.global = false}},
        {"empty matches", "x*", Gbk("中x文"), {}},
        {"placeholder", "#引号(.*?)#引号", Gbk("a\"中\"b"), {.expandQuotePlaceholder = true}},
        {"escape: ASCII \\w", "\\w+", chinese, {}},
        {"escape: \\u, other case", "\\u03B1(.)", Gbk("Α中α文"), {}},
        {"backreference by name", "(?P<c>.)(?P=c)", Gbk("中中aAΑα"), {}},
        {"Chinese in the pattern", Gbk("零(.)"), chinese, {}},
        {"Greek in the pattern, other case", Gbk("α+"), Gbk("ΑαΒ"), {}},
        {"rejected", "(a", "a", {}},
        {"runaway", "(a+)+$", std::string(40, 'a') + "b", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithShared(c.pattern, c.subject, c.options), WithText(c.pattern, c.subject, c.options));
    }
}

// Code unit by code unit, no character of GBK meets an ASCII letter's other case (as the Kelvin sign would
// meet "k" in UTF mode), and "." takes each one whole.
TEST(SharedPattern, EveryGbkCharacterMatchesAlike) {
    const std::string every = EveryGbkCharacter();
    for (const char* pattern : {"[a-z]", "k|s", "[^a-z\\n]+", ".{3}", "(.)(.)"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(WithShared(pattern, every, {}), WithText(pattern, every, {}));
    }
}

// A subject decoded once serves several patterns with the results each would have on the text itself, and
// an object keeps what it needs of the subject after the subject is gone.
TEST(SharedPattern, SubjectDecodedOnceForSeveralPatterns) {
    const SharedPattern rows("<b>(.*?)</b>");
    const SharedPattern words("[a-z]+");
    const std::string text = Gbk("<b>中</b>x\xFF<B>文ab</B>\n<b>y</b>");
    RegexObject fromRows;
    RegexObject fromWords;
    {
        const Subject subject(text);
        EXPECT_EQ(subject.Text(), text);
        ASSERT_TRUE(fromRows.Create(rows, subject));
        ASSERT_TRUE(fromWords.Create(words, subject, false));
    }
    RegexObject expected;
    ASSERT_TRUE(expected.Create(rows, text));
    EXPECT_EQ(Read(fromRows, true), Read(expected, true));
    ASSERT_TRUE(expected.Create(words, text, false));
    EXPECT_EQ(Read(fromWords, true), Read(expected, true));
    EXPECT_EQ(fromWords.GetMatchCount(), 1);
}

TEST(SharedPattern, RejectedPatternFailsEveryCreate) {
    const SharedPattern rejected("(a");
    EXPECT_FALSE(rejected.Usable());
    EXPECT_EQ(rejected.Text(), "(a");
    RegexObject re;
    EXPECT_FALSE(re.Create(rejected, "a"));
    EXPECT_EQ(re.GetMatchCount(), 0);
    EXPECT_EQ(re.GetPattern(), "(a");
    const SharedPattern usable("a");
    EXPECT_TRUE(usable.Usable());
    ASSERT_TRUE(re.Create(usable, "aa"));
    EXPECT_EQ(re.GetMatchCount(), 2);
}

// One compiled pattern run by several threads at once: each run has its own match data, and each thread
// its own JIT stack, which a group repeated thousands of times needs deep.
TEST(SharedPattern, ThreadsRunOnePatternAtOnce) {
    const SharedPattern trend("<span class=\"icon-(.*?)\">(.*?)</span>");
    const SharedPattern deep("(a|b)*c");
    std::string alternating;
    for (int k = 0; k < 10000; ++k)
        alternating += "ab";
    alternating += "c";
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::string subject;
            for (int k = 0; k <= t; ++k)
                subject += Gbk("<span class=\"icon-rise\">") + std::to_string(t) + Gbk("中</span>\n");
            for (int round = 0; round < 100; ++round) {
                RegexObject re;
                if (!re.Create(trend, subject) || re.GetMatchCount() != t + 1 ||
                    re.GetSubMatchText(t + 1, 2) != std::to_string(t) + Gbk("中"))
                    ++failures[t];
                if (round % 10 == 0 && (!re.Create(deep, alternating) || re.GetMatchText(1) != alternating))
                    ++failures[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
} // namespace tovalen::regex
