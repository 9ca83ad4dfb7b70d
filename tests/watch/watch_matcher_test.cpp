// Finding watched words in a board's keywords: the comparison (format characters, spaces, ASCII case), the
// order and multiplicity of matches, and the automaton checked against a plain search on many random cases.

#include "watch/watch_matcher.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovalen::watch {
namespace {

using boards::BoardRow;

std::vector<BoardRow> Rows(const std::vector<std::string>& keywords) {
    std::vector<BoardRow> rows;
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        BoardRow& row = rows.emplace_back();
        row.rank = std::to_string(i + 1);
        row.keyword = keywords[i];
    }
    return rows;
}

TEST(WatchMatcher, ComparesAsKeywordsAreCompared) {
    struct Case {
        const char* name;
        std::string word;
        std::string keyword;
        bool matches;
    };
    const Case cases[] = {
        {"inside the keyword", "大桥", "长江大桥通车十周年", true},
        {"the whole keyword", "长江大桥通车十周年", "长江大桥通车十周年", true},
        {"longer than the keyword", "长江大桥通车十周年啦", "长江大桥通车十周年", false},
        {"ASCII case in the word", "IPHONE", "iPhone 16 发布", true},
        {"ASCII case in the keyword", "iphone", "IPHONE 16", true},
        {"no case folding beyond ASCII", "élan", "Élan vital", false},
        {"zero-width space in the keyword", "长江大桥", "长\u200B江大桥", true},
        {"zero-width space in the word", "长\u200B江", "长江大桥", true},
        {"word joiner and BOM", "长江", "\uFEFF长\u2060江", true},
        {"spaces collapsed", "iphone  16", "iPhone\u00A0\u3000 16", true},
        {"a space is not nothing", "iphone16", "iPhone 16", false},
        {"spaces at the ends of the word are trimmed", " 大桥 ", "长江大桥", true},
        {"no match", "故宫", "长江大桥", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> words{c.word};
        const std::vector<BoardRow> rows = Rows({c.keyword});
        const std::vector<Match> matches = WatchMatcher(words).Matches(rows);
        EXPECT_EQ(matches.size(), c.matches ? 1u : 0u);
    }
}

// Words that overlap or contain one another are each found; each (row, word) pair once, in row order and then
// word order; the match carries the row's rank and keyword as they were and the word as the list has it.
TEST(WatchMatcher, FindsEveryWordOnceInRowAndWordOrder) {
    const std::vector<std::string> words{"江大", "长江大桥", "大", "桥通", "IPHONE", "无关", "大"};
    std::vector<BoardRow> rows = Rows({"故宫雪景", "长\u200B江大桥通车，大桥", "iPhone 大促", "江"});
    rows[1].rank = std::string(boards::PinnedRank);
    rows[1].pinned = true;
    const std::vector<Match> expected{
        {1, "置顶", "长\u200B江大桥通车，大桥", "江大"},
        {1, "置顶", "长\u200B江大桥通车，大桥", "长江大桥"},
        {1, "置顶", "长\u200B江大桥通车，大桥", "大"},
        {1, "置顶", "长\u200B江大桥通车，大桥", "桥通"},
        {2, "3", "iPhone 大促", "大"},
        {2, "3", "iPhone 大促", "IPHONE"},
    };
    EXPECT_EQ(WatchMatcher(words).Matches(rows), expected);
}

TEST(WatchMatcher, WordsWithoutVisibleCharactersFindNothing) {
    const std::vector<std::string> words{"", "\u200B", "  "};
    const WatchMatcher matcher(words);
    EXPECT_TRUE(matcher.Empty());
    EXPECT_TRUE(matcher.Matches(Rows({"长江", ""})).empty());
    EXPECT_TRUE(WatchMatcher().Matches(Rows({"长江"})).empty());
}

// The automaton against the obvious search, on words and keywords drawn from a few letters and characters so
// that they overlap, repeat and share prefixes and suffixes as often as possible.
TEST(WatchMatcher, AgreesWithAPlainSearch) {
    const std::vector<std::string> alphabet{"a", "b", "A", "长", "江", "\u200B", " "};
    std::mt19937 random(20240611);
    const auto text = [&](int longest) {
        std::string result;
        for (int n = std::uniform_int_distribution(1, longest)(random); n > 0; --n)
            result += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        return result;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> words;
        for (int i = std::uniform_int_distribution(1, 12)(random); i > 0; --i)
            words.push_back(text(4));
        std::vector<std::string> keywords;
        for (int i = 0; i < 6; ++i)
            keywords.push_back(text(14));
        const std::vector<BoardRow> rows = Rows(keywords);

        std::vector<Match> expected;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            std::vector<std::string> seen;
            for (const std::string& word : words) {
                const std::string key = MatchKey(word);
                if (key.empty() || std::find(seen.begin(), seen.end(), key) != seen.end())
                    continue;
                seen.push_back(key);
                if (MatchKey(rows[row].keyword).find(key) != std::string::npos)
                    expected.push_back({row, rows[row].rank, rows[row].keyword, word});
            }
        }
        ASSERT_EQ(WatchMatcher(words).Matches(rows), expected) << "round " << round;
    }
}

} // namespace
} // namespace tovalen::watch
