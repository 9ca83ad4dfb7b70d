// What each thread keeps to run patterns: its limits and JIT stack, its caches of patterns and of the last
// subject, and its life beside the shared patterns it ran.

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "regex/regex_object.h"

namespace tovalen::regex {
namespace {

// Runaway patterns fail within the match limit instead of hanging the worker; the object stays usable.
TEST(ThreadEngine, RunawayPatternsFail) {
    std::string alternating;
    for (int k = 0; k < 500000; ++k)
        alternating += "ab";
    struct Case {
        const char* name;
        std::string pattern;
        std::string subject;
    };
    const Case cases[] = {
        {"nested quantifiers", "(a+)+$", std::string(40, 'a') + "b"},
        {"overlapping alternatives", "(a|aa)+$", std::string(5000, 'a') + "b"},
        {"nested lazy", "(.*?)*$", std::string(5000, 'a') + "\n"},
        {"words and spaces", "^(\\w+\\s?)*$", "an input that is long and ends with a bang and more words!"},
        {"group repeated a million times", "(a|b)*c", alternating + "c"},
        // Every opening on one 10 MB line scans to the end of the line: quadratic, so the limit ends it.
        {"near-misses on one long line", "<span class=\"icon-(.*?)\">(.*?)</span>", ""},
    };
    RegexObject re;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string subject = c.subject;
        while (subject.empty() || (c.subject.empty() && subject.size() < 10u << 20))
            subject += "<span class=\"icon-rise\">12345</spa \xC4\xE3\xFF";
        EXPECT_FALSE(re.Create(c.pattern, subject, false, false));
        EXPECT_EQ(re.GetMatchCount(), 0);
        EXPECT_TRUE(re.Create("a", "a"));
        EXPECT_EQ(re.GetMatchCount(), 1);
    }
    // A group repeated some ten thousand times is fine.
    ASSERT_TRUE(re.Create("(a|b)*c", alternating.substr(0, 20000) + "c"));
    EXPECT_EQ(re.GetMatchText(1).size(), 20001u);
}

// The decoded subject is shared between objects of a thread; each object keeps the subject it ran on.
TEST(ThreadEngine, ObjectsKeepTheirOwnSubject) {
    RegexObject first;
    RegexObject second;
    ASSERT_TRUE(first.Create("\\d+", "a1"));
    ASSERT_TRUE(second.Create("\\d+", "b2"));
    ASSERT_TRUE(second.Create("\\d+", "b3")); // same size, other bytes
    EXPECT_EQ(first.GetMatchText(1), "1");
    EXPECT_EQ(second.GetMatchText(1), "3");
    EXPECT_EQ(first.Replace("x"), "ax");
}

TEST(ThreadEngine, ThreadsUseTheirOwnObjects) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            std::string subject;
            for (int k = 0; k <= t; ++k)
                subject += "<span class=\"icon-rise\">" + std::to_string(t) + "</span>";
            for (int round = 0; round < 200; ++round) {
                RegexObject re;
                if (!re.Create("<span class=\"icon-(.*?)\">(.*?)</span>", subject) || re.GetMatchCount() != t + 1 ||
                    re.GetSubMatchText(t + 1, 2) != std::to_string(t))
                    ++failures[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// More patterns than a thread keeps compiled, run in turn: each run gives its own pattern's matches, and an
// object keeps its results after its pattern has left the cache.
TEST(ThreadEngine, PatternsBeyondTheCacheStayRight) {
    std::string subject;
    for (int k = 0; k < 12; ++k)
        subject += "<" + std::to_string(k) + ">" + static_cast<char>('a' + k);
    RegexObject first;
    ASSERT_TRUE(first.Create("<0>(.)", subject));
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", pattern " << k);
            RegexObject re;
            ASSERT_TRUE(re.Create("<" + std::to_string(k) + ">(.)", subject, round == 1));
            EXPECT_EQ(re.GetSubMatchText(1, 1), std::string(1, static_cast<char>('a' + k)));
        }
    EXPECT_EQ(first.GetSubMatchText(1, 1), "a");
    EXPECT_EQ(first.Replace("$1"), "a<1>b<2>c<3>d<4>e<5>f<6>g<7>h<8>i<9>j<10>k<11>l");
}

// A thread's engine keeps nothing of the shared patterns it ran, and an object keeps only its results: both
// may outlive a shared pattern, and the thread may run other patterns and end after it is gone.
TEST(ThreadEngine, OutlivesTheSharedPatternsItRan) {
    std::vector<std::string> failures;
    std::thread worker([&failures] {
        RegexObject kept;
        {
            const SharedPattern pattern("<b>(.*?)</b>(x)?");
            if (!kept.Create(pattern, "<b>1</b><b>22</b>x"))
                failures.emplace_back("shared pattern");
        }
        RegexObject other;
        if (!other.Create("(\\d)", "a1") || other.GetSubMatchText(1, 1) != "1")
            failures.emplace_back("another pattern after it");
        if (kept.GetMatchCount() != 2 || kept.GetSubMatchText(2, 1) != "22" || kept.GetSubMatchText(2, 2) != "x" ||
            kept.Replace("[$1]") != "[1][22]")
            failures.emplace_back("results kept past the pattern");
    });
    worker.join();
    EXPECT_EQ(failures, std::vector<std::string>());
}

} // namespace
} // namespace tovalen::regex
