// What each thread keeps to run patterns: its limits and JIT stack, and its cache of the last subject.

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

} // namespace
} // namespace tovalen::regex
