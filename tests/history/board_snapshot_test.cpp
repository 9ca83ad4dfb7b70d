// One fetch of a board as a snapshot: what is kept of its rows, and which fetches are not kept at all.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/board_snapshot.h"
#include "history_test_data.h"
#include "support/temp_dir.h"

namespace tovalen::history {
namespace {

using testsupport::At;

boards::BoardRow Row(std::string rank, std::string keyword, boards::Mark mark, std::string index, boards::Trend trend,
                     bool pinned = false) {
    return {std::move(rank), std::move(keyword), mark, std::move(index), trend, pinned};
}

boards::BoardOutcome Outcome(boards::RowSource source, std::vector<boards::BoardRow> rows) {
    boards::BoardOutcome outcome;
    outcome.source = source;
    outcome.rows = std::move(rows);
    return outcome;
}

TEST(BoardSnapshot, KeepsEveryRowAsAValue) {
    boards::BoardOutcome today =
        Outcome(boards::RowSource::TodayEndpoint,
                {Row("置顶", "友谊之舟再扬帆", boards::Mark::None, "4935811", boards::Trend::None, true),
                 Row("1", "国台办评论", boards::Mark::Hot, "4915490", boards::Trend::Same),
                 Row("2", "国考成绩", boards::Mark::New, "", boards::Trend::Up),
                 Row("", "没有名次", boards::Mark::None, "12万", boards::Trend::Down),
                 Row("7", "名次照旧", boards::Mark::None, "0", boards::Trend::None)});
    today.tab = "realtime";
    today.siteUpdateTime = "1705158780";

    const Snapshot snapshot = SnapshotOf(1, today, At(1705158800));
    EXPECT_EQ(snapshot.boardId, 1);
    EXPECT_EQ(snapshot.tab, "realtime");
    EXPECT_EQ(snapshot.source, Source::TodaySite);
    EXPECT_EQ(snapshot.fetchedAt, At(1705158800));
    EXPECT_EQ(snapshot.siteUpdateTime, 1705158780);
    EXPECT_EQ(snapshot.entries, (std::vector<Entry>{
                                    {0, "友谊之舟再扬帆", Mark::None, 4935811, Trend::None},
                                    {1, "国台办评论", Mark::Hot, 4915490, Trend::Same},
                                    {2, "国考成绩", Mark::New, std::nullopt, Trend::Up},
                                    {3, "没有名次", Mark::None, std::nullopt, Trend::Down}, // its place
                                    {7, "名次照旧", Mark::None, 0, Trend::None},
                                }));
}

TEST(BoardSnapshot, KeepsNothingOfAFetchWithoutAWholeBoard) {
    struct Case {
        const char* name;
        boards::BoardOutcome outcome;
        std::size_t entries;
        Source source;
    };
    const boards::BoardRow row = Row("1", "词", boards::Mark::None, "1", boards::Trend::Same);
    boards::BoardOutcome cutShort = Outcome(boards::RowSource::DesignedPage, {row});
    cutShort.statusLine = "下载未完成";
    boards::BoardOutcome noRows = Outcome(boards::RowSource::None, {});
    noRows.statusLine = "没有找到排名";
    const Case cases[] = {
        {"designed page", Outcome(boards::RowSource::DesignedPage, {row}), 1, Source::DesignedPage},
        {"data island", Outcome(boards::RowSource::TodayIsland, {row}), 1, Source::TodaySite},
        {"page cut short", cutShort, 0, Source::DesignedPage},
        {"no rows", noRows, 0, Source::TodaySite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot snapshot = SnapshotOf(26, c.outcome, At(100));
        EXPECT_EQ(snapshot.entries.size(), c.entries);
        EXPECT_EQ(snapshot.siteUpdateTime, std::nullopt);
        if (c.entries > 0) {
            EXPECT_EQ(snapshot.source, c.source);
        }
    }
}

TEST(BoardSnapshot, RecordsAFetchOnce) {
    testsupport::TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    const boards::BoardOutcome designed =
        Outcome(boards::RowSource::DesignedPage, {Row("1", "词", boards::Mark::New, "42", boards::Trend::Up)});
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    EXPECT_EQ(RecordFetch(store, 26, designed).status, Status::Ok);
    EXPECT_EQ(RecordFetch(store, 26, designed).status, Status::Unchanged);
    EXPECT_EQ(RecordFetch(store, 26, Outcome(boards::RowSource::None, {})).status, Status::Unchanged);
    const HistoryResult history = store.KeywordHistory("词");
    ASSERT_EQ(history.points.size(), 1u);
    EXPECT_GE(history.points[0].fetchedAt, before);
    EXPECT_LE(history.points[0].fetchedAt, before + std::chrono::seconds(60));
    EXPECT_EQ(history.points[0].rank, 1);
}

TEST(BoardSnapshot, NamesBoardsFromTheCatalogue) {
    EXPECT_EQ(BoardName(1), "热点/实时热点");
    EXPECT_EQ(BoardName(26), "电影/全部");
    EXPECT_EQ(BoardName(7), "小说/全部");
    EXPECT_EQ(BoardName(0), "0");
    EXPECT_EQ(BoardName(99999), "99999");
}

} // namespace
} // namespace tovalen::history
