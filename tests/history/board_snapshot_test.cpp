// One fetch of a board as a snapshot: what is kept of its rows, and which fetches are not kept at all; the page
// numbers the store keeps.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/board_snapshot.h"
#include "support/history_snapshots.h"
#include "support/temp_dir.h"

namespace tovalen::history {
namespace {

using testsupport::At;

// Builds a BoardRow in its field order (rank, keyword, mark, index, trend, pinned, desc, url);
// pinned defaults to false and desc and url to empty, so most rows need only five values.
boards::BoardRow Row(std::string rank, std::string keyword, boards::Mark mark, std::string index, boards::Trend trend,
                     bool pinned = false, std::string desc = {}, std::string url = {}) {
    return {std::move(rank), std::move(keyword), mark,          std::move(index), trend,
            pinned,          std::move(desc),    std::move(url)};
}

// Only source and rows are set; tab, siteUpdateTime and statusLine keep their defaults, so tests
// that need them assign them afterwards.
boards::BoardOutcome Outcome(boards::RowSource source, std::vector<boards::BoardRow> rows) {
    boards::BoardOutcome outcome;
    outcome.source = source;
    outcome.rows = std::move(rows);
    return outcome;
}

TEST(BoardSnapshot, KeepsEveryRowAsAValue) {
    boards::BoardOutcome today = Outcome(
        boards::RowSource::TodayEndpoint,
        {Row("置顶", "友谊之舟再扬帆", boards::Mark::None, "4935811", boards::Trend::None, true, "描述", "https://a"),
         Row("1", "国台办评论", boards::Mark::Hot, "4915490", boards::Trend::Same),
         Row("2", "国考成绩", boards::Mark::New, "", boards::Trend::Up),
         Row("", "没有名次", boards::Mark::None, "12万", boards::Trend::Down),
         Row("7", "名次照旧", boards::Mark::None, "0", boards::Trend::None)});
    today.tab = "realtime";
    today.siteUpdateTime = "1705158780";

    // The TodayEndpoint source is expected to become Source::TodaySite, and the text update time
    // "1705158780" the number 1705158780.
    const Snapshot snapshot = SnapshotOf(1, today, At(1705158800));
    EXPECT_EQ(snapshot.boardId, 1);
    EXPECT_EQ(snapshot.tab, "realtime");
    EXPECT_EQ(snapshot.source, Source::TodaySite);
    EXPECT_EQ(snapshot.fetchedAt, At(1705158800));
    EXPECT_EQ(snapshot.siteUpdateTime, 1705158780);
    // The rows are compared whole, so the snapshot keeps the pinned row, the empty rank and the
    // "12万" index exactly as the site sent them.
    EXPECT_EQ(snapshot.entries, today.rows);

    // The store keeps ranks and indexes as numbers: a rank that is not one becomes the row's place among the
    // ranked rows, an index that is not one is left out.
    testsupport::TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    ASSERT_TRUE(store.Record(snapshot).ok());
    // Worked through: the pinned "置顶" row is stored as 0, the rank-less row is third among the
    // ranked rows and so gets 3, and "7" stays 7 although it is fourth. Neither "" nor "12万" is a
    // number, so both indexes are stored as nullopt.
    const HistoryPoint stored[] = {
        {At(1705158800), 1, 0, boards::Mark::None, 4935811, boards::Trend::None},
        {At(1705158800), 1, 1, boards::Mark::Hot, 4915490, boards::Trend::Same},
        {At(1705158800), 1, 2, boards::Mark::New, std::nullopt, boards::Trend::Up},
        {At(1705158800), 1, 3, boards::Mark::None, std::nullopt, boards::Trend::Down}, // its place
        {At(1705158800), 1, 7, boards::Mark::None, 0, boards::Trend::None},
    };
    for (std::size_t i = 0; i < std::size(stored); ++i) {
        SCOPED_TRACE(today.rows[i].keyword);
        // Each keyword gets exactly one point, so every row is stored once and under its own
        // keyword.
        EXPECT_EQ(store.KeywordHistory(today.rows[i].keyword).points, std::vector<HistoryPoint>{stored[i]});
    }
}

TEST(BoardSnapshot, KeepsNothingOfAFetchWithoutAWholeBoard) {
    struct Case {
        const char* name;
        boards::BoardOutcome outcome;
        std::size_t entries;
        Source source;
    };
    const boards::BoardRow row = Row("1", "词", boards::Mark::None, "1", boards::Trend::Same);
    boards::BoardOutcome cutShort = Outcome(boards::RowSource::OldSitePage, {row});
    // A status line on an old-site page with rows marks an unfinished download, so its one row is
    // not kept.
    cutShort.statusLine = "下载未完成";
    boards::BoardOutcome noRows = Outcome(boards::RowSource::None, {});
    noRows.statusLine = "没有找到排名";
    const Case cases[] = {
        {"old site's page", Outcome(boards::RowSource::OldSitePage, {row}), 1, Source::OldSitePage},
        {"data island", Outcome(boards::RowSource::TodayIsland, {row}), 1, Source::TodaySite},
        {"page cut short", cutShort, 0, Source::OldSitePage},
        {"no rows", noRows, 0, Source::TodaySite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot snapshot = SnapshotOf(26, c.outcome, At(100));
        EXPECT_EQ(snapshot.entries.size(), c.entries);
        // No case sets siteUpdateTime, so no update time is ever read.
        EXPECT_EQ(snapshot.siteUpdateTime, std::nullopt);
        // The source is checked only where rows are kept; the empty cases leave it open.
        if (c.entries > 0) {
            EXPECT_EQ(snapshot.source, c.source);
        }
    }
}

TEST(BoardSnapshot, RecordsAFetchOnce) {
    testsupport::TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    const boards::BoardOutcome oldSite =
        Outcome(boards::RowSource::OldSitePage, {Row("1", "词", boards::Mark::New, "42", boards::Trend::Up)});
    // Floored to whole seconds so that a fetch time cut to seconds within the same second still
    // compares at or after it; the 60-second bound allows for a slow run.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    EXPECT_EQ(RecordFetch(store, 26, oldSite).status, Status::Ok);
    // A repeat of the same rows records nothing new, and a fetch without rows also reports
    // Unchanged; the single point below shows that neither added anything.
    EXPECT_EQ(RecordFetch(store, 26, oldSite).status, Status::Unchanged);
    EXPECT_EQ(RecordFetch(store, 26, Outcome(boards::RowSource::None, {})).status, Status::Unchanged);
    const HistoryResult history = store.KeywordHistory("词");
    ASSERT_EQ(history.points.size(), 1u);
    EXPECT_GE(history.points[0].fetchedAt, before);
    EXPECT_LE(history.points[0].fetchedAt, before + std::chrono::seconds(60));
    EXPECT_EQ(history.points[0].rank, 1);
}

TEST(Snapshot, ReadsPageNumbers) {
    EXPECT_EQ(ParseRank("1"), 1);
    EXPECT_EQ(ParseRank("50"), 50);
    EXPECT_EQ(ParseRank("置顶"), std::nullopt);
    EXPECT_EQ(ParseRank(""), std::nullopt);
    EXPECT_EQ(ParseRank("-1"), std::nullopt);
    // 1234567890 is below the int maximum of 2147483647, so ten digits are refused by their length
    // and not by their value.
    EXPECT_EQ(ParseRank("1234567890"), std::nullopt) << "ten digits could overflow an int";
    EXPECT_EQ(ParseSearchIndex("4915490"), 4915490);
    EXPECT_EQ(ParseSearchIndex("999999999999999999"), 999999999999999999);
    // Eighteen nines fit in a signed 64-bit integer; nineteen exceed its maximum of
    // 9223372036854775807 and are refused.
    EXPECT_EQ(ParseSearchIndex("9999999999999999999"), std::nullopt);
    EXPECT_EQ(ParseSearchIndex(""), std::nullopt);
    EXPECT_EQ(ParseSearchIndex("12万"), std::nullopt);
    // A leading space is refused rather than trimmed.
    EXPECT_EQ(ParseSearchIndex(" 12"), std::nullopt);
}

} // namespace
} // namespace tovalen::history
