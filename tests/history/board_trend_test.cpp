// The trend of a fetch from the history: consecutive answers with known rank changes, one fetched too long
// after, answers of the same update time, the site's own trends, and two real answers of today's site.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boards/today_board.h"
#include "history/board_snapshot.h"
#include "history/board_trend.h"
#include "support/history_snapshots.h"
#include "support/pages.h"
#include "support/temp_dir.h"

namespace tovalen::history {
namespace {

using boards::BoardOutcome;
using boards::BoardRow;
using boards::Trend;
using testsupport::At;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

constexpr std::int64_t Start = 1'773'619'200; // 2026-03-16 00:00 UTC
constexpr std::int64_t Hour = 3600;

// An answer of today's real-time list: a pinned item, then `keywords` ranked from 1, every one "same".
BoardOutcome Answer(std::int64_t update, const std::vector<std::string>& keywords) {
    BoardOutcome answer;
    answer.source = boards::RowSource::TodayEndpoint;
    answer.tab = "realtime";
    answer.siteUpdateTime = std::to_string(update);
    answer.rows.push_back(testsupport::Row(0, "置顶新闻", 7'900'000));
    for (std::size_t i = 0; i < keywords.size(); ++i)
        answer.rows.push_back(testsupport::Row(static_cast<int>(i) + 1, keywords[i].c_str(), 7'000'000 - i));
    return answer;
}

void Keep(HistoryStore& store, const BoardOutcome& answer, std::int64_t fetchedAt, int board = 1) {
    ASSERT_EQ(store.Record(SnapshotOf(board, answer, At(fetchedAt))).status, Status::Ok);
}

// 词1 to 词14 as the first answer has them; 词9 carries a zero-width space there.
std::vector<std::string> FirstWords() {
    std::vector<std::string> words;
    for (int i = 1; i <= 14; ++i)
        words.push_back(i == 9 ? "\u200B零宽词" : "词" + std::to_string(i));
    return words;
}

// The second answer: 词4 rises to 1, 词1 falls to 13, 新词 enters at 4, 词13 leaves, the zero-width space goes.
std::vector<std::string> SecondWords() {
    return {"词4", "词2", "词3", "新词", "词5", "词6", "词7", "词8", "零宽词", "词10", "词11", "词12", "词1", "词14"};
}

struct Expected {
    const char* keyword;
    Trend trend;
    std::optional<int> previousRank;
};

void ExpectRows(const BoardOutcome& answer, const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.keyword);
        const auto row = std::ranges::find(answer.rows, std::string(e.keyword), &BoardRow::keyword);
        ASSERT_NE(row, answer.rows.end());
        EXPECT_EQ(row->trend, e.trend);
        EXPECT_EQ(row->previousRank, e.previousRank);
    }
}

TEST(BoardTrend, ComesFromTheBoardsSnapshotBefore) {
    TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    Keep(store, Answer(Start - 20, FirstWords()), Start);

    BoardOutcome second = Answer(Start + 580, SecondWords());
    ASSERT_TRUE(ApplyTrend(store, 1, second, At(Start + 600)));
    ExpectRows(second, {
                           {"词4", Trend::Up, 4},
                           {"词2", Trend::Same, 2},
                           {"新词", Trend::Up, std::nullopt},
                           {"零宽词", Trend::Same, 9},
                           {"词1", Trend::Down, 1},
                           {"词14", Trend::Same, 14},
                           {"置顶新闻", Trend::Same, std::nullopt}, // pinned: as the site gave it
                       });
    EXPECT_EQ(second.rows[1].keyword, "词4") << "what is shown stays as the site sent it";
    EXPECT_EQ(second.rows[9].keyword, "零宽词");
    Keep(store, second, Start + 600);

    // Four hours later the last snapshot is too old to compare with: the site's "same" stands.
    BoardOutcome third = Answer(Start + 4 * Hour + 580, FirstWords());
    const BoardOutcome asSent = third;
    EXPECT_FALSE(ApplyTrend(store, 1, third, At(Start + 4 * Hour + 600)));
    EXPECT_EQ(third.rows, asSent.rows);
}

TEST(BoardTrend, ComparesWithSnapshotsUpToThreeHoursOld) {
    struct Case {
        const char* name;
        std::int64_t age;
        bool applies;
    };
    const Case cases[] = {
        {"a second short of three hours", 3 * Hour - 1, true},
        {"three hours", 3 * Hour, true},
        {"a second more", 3 * Hour + 1, false},
        {"from the future (a clock set back)", -Hour, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        HistoryStore store(dir.File("history.sqlite3"));
        Keep(store, Answer(Start - 20, FirstWords()), Start);
        BoardOutcome next = Answer(Start + c.age + 100, SecondWords());
        EXPECT_EQ(ApplyTrend(store, 1, next, At(Start + c.age)), c.applies);
        EXPECT_EQ(next.rows[1].trend, c.applies ? Trend::Up : Trend::Same);
    }
}

// An answer with the update time of the latest snapshot is that answer again: it is compared with the snapshot
// before, so that it shows what that one showed, and so is a snapshot of an earlier answer that came back.
TEST(BoardTrend, PassesOverSnapshotsOfTheSameUpdateTime) {
    TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    Keep(store, Answer(Start - 20, FirstWords()), Start);
    Keep(store, Answer(Start + 580, SecondWords()), Start + 600);
    // The same answer once more, ten minutes later: nothing new to record, and the same trends.
    BoardOutcome again = Answer(Start + 580, SecondWords());
    ASSERT_TRUE(ApplyTrend(store, 1, again, At(Start + 1200)));
    ExpectRows(again, {{"词4", Trend::Up, 4}, {"词1", Trend::Down, 1}, {"新词", Trend::Up, std::nullopt}});
    EXPECT_EQ(RecordFetch(store, 1, again).status, Status::Unchanged);
}

TEST(BoardTrend, TheSitesOwnMovementStands) {
    struct Case {
        const char* name;
        Trend given;
        bool applies;
    };
    const Case cases[] = {
        {"every item same", Trend::Same, true},
        {"no item says", Trend::None, true},
        {"one item up", Trend::Up, false},
        {"one item down", Trend::Down, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        HistoryStore store(dir.File("history.sqlite3"));
        Keep(store, Answer(Start - 20, FirstWords()), Start);
        BoardOutcome next = Answer(Start + 580, SecondWords());
        for (BoardRow& row : next.rows)
            row.trend = c.given == Trend::None ? Trend::None : Trend::Same;
        next.rows[5].trend = c.given;
        const BoardOutcome asSent = next;
        EXPECT_EQ(ApplyTrend(store, 1, next, At(Start + 600)), c.applies);
        if (c.applies) {
            ExpectRows(next, {{"词4", Trend::Up, 4}, {"词5", Trend::Same, 5}});
        } else {
            EXPECT_EQ(next.rows, asSent.rows);
        }
    }
}

// Without a snapshot to compare with, the rows stay as the site gave them, and nothing is created or changed.
TEST(BoardTrend, WithoutAUsableSnapshotTheSitesValuesStand) {
    struct Case {
        const char* name;
        const char* file; // written before; "" for none
        HistoryStore::Mode mode;
        bool oldSite;
    };
    const Case cases[] = {
        {"only another board has a snapshot", "other board", HistoryStore::Mode::ReadWrite, false},
        {"the old site's page, which has no update time", "history", HistoryStore::Mode::ReadWrite, true},
        {"no history, only read", "", HistoryStore::Mode::ReadOnly, false},
        {"a file that is no history", "garbage", HistoryStore::Mode::ReadWrite, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("history.sqlite3");
        const std::string file = c.file;
        if (file == "garbage") {
            ASSERT_TRUE(dir.Write("history.sqlite3", std::string(8192, 'x')));
        } else if (!file.empty()) {
            HistoryStore writer(path);
            Keep(writer, Answer(Start - 20, FirstWords()), Start, file == "other board" ? 26 : 1);
        }
        const std::optional<std::string> before = ReadFileBytes(path);
        HistoryStore store(path, c.mode);
        BoardOutcome next = Answer(Start + 580, SecondWords());
        if (c.oldSite) {
            next.source = boards::RowSource::OldSitePage;
            next.siteUpdateTime.clear();
        }
        const BoardOutcome asSent = next;
        EXPECT_FALSE(ApplyTrend(store, 1, next, At(Start + 600)));
        EXPECT_EQ(next.rows, asSent.rows);
        if (file.empty() || file == "garbage") {
            EXPECT_TRUE(ReadFileBytes(path) == before);
        }
    }
}

// Two real answers of today's site as they follow each other: the real list, then the same list with the
// tenth item at the top, its last item gone, a new one at the end, and a word that the site sent behind U+200B
// sent without it and another with a no-break space for its space. The history finds them all.
TEST(BoardTrend, RealAnswersOneAfterTheOther) {
    const std::optional<std::string> json =
        testsupport::ReadSharedPage("today/baidu-api-board-platform-web-realtime-2024-02-24-zero-width.json");
    if (!json) {
        if (testsupport::SharedPagesRequired())
            FAIL() << "missing from " << TOVALEN_SHARED_PAGES;
        GTEST_SKIP() << "no shared pages";
    }
    const std::optional<boards::TodayBoard> board = boards::ReadTodayBoard(*json);
    ASSERT_TRUE(board);
    BoardOutcome first;
    first.source = boards::RowSource::TodayEndpoint;
    first.tab = board->tab;
    first.siteUpdateTime = board->updateTime;
    first.rows = board->rows;
    const auto firstRanked = std::ranges::find_if(first.rows, [](const BoardRow& row) { return !row.pinned; });
    const auto pinned = static_cast<std::size_t>(firstRanked - first.rows.begin());
    const std::size_t ranked = first.rows.size() - pinned;
    ASSERT_GE(ranked, 50u);
    ASSERT_TRUE(std::ranges::all_of(first.rows, [](const BoardRow& row) { return row.trend != Trend::Up; }));
    const auto zeroWidth =
        std::ranges::find_if(first.rows, [](const BoardRow& row) { return row.keyword.starts_with("\u200B"); });
    ASSERT_NE(zeroWidth, first.rows.end());
    const auto spaced = std::ranges::find_if(
        firstRanked, first.rows.end(), [](const BoardRow& row) { return row.keyword.find(' ') != std::string::npos; });
    ASSERT_NE(spaced, first.rows.end());

    TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    const std::int64_t update = std::stoll(first.siteUpdateTime);
    EXPECT_FALSE(ApplyTrend(store, 1, first, At(update + 60))) << "nothing to compare the first answer with";
    Keep(store, first, update + 60);

    // The next answer, ten minutes on.
    std::vector<BoardRow> items(firstRanked, first.rows.end());
    std::rotate(items.begin(), items.begin() + 9, items.begin() + 10);
    items.pop_back();
    items.push_back(testsupport::Row(0, "刚上榜的词", 1000));
    items.back().pinned = false;
    for (BoardRow& item : items) {
        if (item.keyword == zeroWidth->keyword)
            item.keyword = item.keyword.substr(3);
        if (item.keyword == spaced->keyword)
            item.keyword.replace(item.keyword.find(' '), 1, "\u00A0");
    }
    BoardOutcome second = first;
    second.siteUpdateTime = std::to_string(update + 600);
    second.rows.resize(pinned);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].rank = std::to_string(i + 1);
        second.rows.push_back(items[i]);
    }
    ASSERT_TRUE(ApplyTrend(store, 1, second, At(update + 660)));

    for (std::size_t i = 0; i < items.size(); ++i) {
        const BoardRow& row = second.rows[pinned + i];
        SCOPED_TRACE(row.keyword);
        const int now = static_cast<int>(i) + 1;
        // Where it stood: the tenth came up to 1, the nine above it went down one, the rest stayed.
        const std::optional<int> before = now == 1                         ? 10
                                          : now <= 10                      ? now - 1
                                          : now < static_cast<int>(ranked) ? now
                                                                           : 0;
        if (before == 0) {
            EXPECT_EQ(row.trend, Trend::Up);
            EXPECT_EQ(row.previousRank, std::nullopt);
        } else {
            EXPECT_EQ(row.previousRank, before);
            EXPECT_EQ(row.trend, *before > now ? Trend::Up : *before < now ? Trend::Down : Trend::Same);
        }
    }
    for (std::size_t i = 0; i < pinned; ++i)
        EXPECT_EQ(second.rows[i].previousRank, std::nullopt);
    Keep(store, second, update + 660);

    // Asked with or without the zero-width space, the word has both snapshots.
    EXPECT_EQ(store.KeywordHistory(zeroWidth->keyword).points.size(), 2u);
    EXPECT_EQ(store.KeywordHistory(zeroWidth->keyword.substr(3)).points.size(), 2u);
    EXPECT_EQ(store.KeywordSummary(spaced->keyword, 1).summary.snapshots, 2);
}

} // namespace
} // namespace tovalen::history
