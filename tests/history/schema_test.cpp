// Migrations: the missing steps run together in one transaction, from any older version, and a file of a
// later version is left as it is; the real steps take a history of the first version, real answers of today's
// site with a sponsored entry and a zero-width character in it, to the keyword comparison without the entry.

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "history/history_store.h"
#include "history/schema.h"
#include "history/sqlite_handle.h"
#include "support/history_snapshots.h"
#include "support/pages.h"
#include "support/temp_dir.h"

namespace tovalen::history {
namespace {

using testsupport::MakeSnapshot;
using testsupport::ReadFileBytes;
using testsupport::ReadSharedPage;
using testsupport::TempDir;

// Three steps of a small made-up schema: a table, a column filled from the old data, an index.
constexpr std::string_view TestSteps[] = {
    "CREATE TABLE words (text TEXT NOT NULL); INSERT INTO words VALUES ('甲'), ('乙');",
    "ALTER TABLE words ADD COLUMN length INTEGER; UPDATE words SET length = length(text);",
    "CREATE INDEX words_by_length ON words (length);",
};

struct FileState {
    std::int64_t version = 0;
    std::int64_t application = 0;
    std::string words; // every row as "text:length;"
    std::int64_t indexes = 0;
};

FileState ReadState(sqlite::Connection& db) {
    FileState state;
    state.version = db.QueryInteger("PRAGMA user_version");
    state.application = db.QueryInteger("PRAGMA application_id");
    state.indexes = db.QueryInteger("SELECT count(*) FROM sqlite_schema WHERE type = 'index'");
    if (db.QueryInteger("SELECT count(*) FROM sqlite_schema WHERE name = 'words'") == 1) {
        const bool hasLength = db.QueryInteger("SELECT count(*) FROM pragma_table_info('words') WHERE name = 'length'");
        sqlite::Statement rows = db.Prepare(hasLength ? "SELECT text, length FROM words ORDER BY text"
                                                      : "SELECT text, '' FROM words ORDER BY text");
        while (rows.Step())
            state.words += rows.Text(0) + ":" + rows.Text(1) + ";";
    }
    return state;
}

TEST(Schema, MigratesFromEveryOlderVersionInOneStep) {
    struct Case {
        std::size_t from;
        MigrationResult result;
    };
    for (const Case c : {Case{0, MigrationResult::Migrated}, Case{1, MigrationResult::Migrated},
                         Case{2, MigrationResult::Migrated}, Case{3, MigrationResult::UpToDate}}) {
        SCOPED_TRACE(c.from);
        TempDir dir;
        sqlite::Connection db(dir.File("test.sqlite3"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (c.from > 0) {
            // A file left by an older program: its steps ran and its version says so.
            ASSERT_EQ(RunMigrations(db, std::span(TestSteps).first(c.from)), MigrationResult::Migrated);
            ASSERT_EQ(ReadState(db).version, static_cast<std::int64_t>(c.from));
        }
        EXPECT_EQ(RunMigrations(db, TestSteps), c.result);
        const FileState state = ReadState(db);
        EXPECT_EQ(state.version, 3);
        EXPECT_EQ(state.application, HistoryApplicationId);
        EXPECT_EQ(state.words, "乙:1;甲:1;");
        EXPECT_EQ(state.indexes, 1);
    }
}

TEST(Schema, AFailingStepRollsBackEveryStep) {
    TempDir dir;
    sqlite::Connection db(dir.File("test.sqlite3"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_EQ(RunMigrations(db, std::span(TestSteps).first(1)), MigrationResult::Migrated);
    const std::string_view broken[] = {TestSteps[0], TestSteps[1], "CREATE INDEX nowhere ON missing (x);"};
    EXPECT_THROW(RunMigrations(db, broken), sqlite::Error);
    const FileState state = ReadState(db);
    EXPECT_EQ(state.version, 1);
    EXPECT_EQ(state.words, "乙:;甲:;") << "step 2 ran, then went with step 3";
    EXPECT_EQ(state.indexes, 0);
}

TEST(Schema, LeavesAFileOfALaterVersionAlone) {
    TempDir dir;
    const std::string path = dir.File("test.sqlite3");
    {
        sqlite::Connection db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_EQ(RunMigrations(db, TestSteps), MigrationResult::Migrated);
    }
    const std::optional<std::string> before = ReadFileBytes(path);
    ASSERT_TRUE(before);
    sqlite::Connection db(path, SQLITE_OPEN_READWRITE);
    EXPECT_EQ(RunMigrations(db, std::span(TestSteps).first(2)), MigrationResult::Newer);
    EXPECT_EQ(ReadState(db).version, 3);
    EXPECT_TRUE(ReadFileBytes(path) == before);
}

// The real steps: an empty file, as another program may have left it, becomes a history.
TEST(Schema, TheStoreMigratesAnEmptyFile) {
    TempDir dir;
    ASSERT_TRUE(dir.Write("history.sqlite3", ""));
    HistoryStore store(dir.File("history.sqlite3"));
    ASSERT_TRUE(
        store.Record(MakeSnapshot(1, 100, 100, {{"1", "词", boards::Mark::None, "", boards::Trend::None}})).ok());
    sqlite::Connection db(store.path(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(db.QueryInteger("PRAGMA user_version"), static_cast<std::int64_t>(SchemaSteps().size()));
    EXPECT_EQ(db.QueryInteger("PRAGMA application_id"), HistoryApplicationId);
    sqlite::Statement check = db.Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.Text(0), "ok");
}

// An answer of today's site read as the first version of the program read it: pinned items first, then every
// item of the list, a sponsored one (negative index) as a row without a rank.
Snapshot AsFirstVersionRead(const std::string& json, std::int64_t fetchedAt) {
    const auto answer = nlohmann::json::parse(json);
    const auto& card = answer["data"]["cards"][0];
    Snapshot snapshot = MakeSnapshot(1, fetchedAt, std::stoll(card["updateTime"].get<std::string>()), {});
    auto row = [](const nlohmann::json& item, bool pinned) {
        boards::BoardRow row;
        row.pinned = pinned;
        const auto index = item.value("index", -1);
        row.rank = pinned ? std::string(boards::PinnedRank) : index >= 0 ? std::to_string(index + 1) : "";
        row.keyword = item.value("word", "");
        row.index = item.value("hotScore", "");
        const std::string tag = item.value("hotTag", "");
        row.mark = tag == "1" ? boards::Mark::New : tag == "3" ? boards::Mark::Hot : boards::Mark::None;
        const std::string change = item.value("hotChange", "");
        row.trend = change == "same" ? boards::Trend::Same : boards::Trend::None;
        return row;
    };
    for (const auto& item : card.value("topContent", nlohmann::json::array()))
        snapshot.entries.push_back(row(item, true));
    for (const auto& item : card["content"])
        snapshot.entries.push_back(row(item, false));
    return snapshot;
}

// Writes the snapshots as the first version of the program stored them: a rank that is not a number became the
// row's place among the ranked rows, and a keyword was kept once per rank.
void WriteFirstVersion(const std::string& path, const std::vector<Snapshot>& snapshots) {
    sqlite::Connection db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_EQ(RunMigrations(db, SchemaSteps().first(1)), MigrationResult::Migrated);
    sqlite::Transaction transaction(db);
    for (const Snapshot& snapshot : snapshots) {
        std::vector<std::pair<std::string, const boards::BoardRow*>> rows;
        std::set<std::pair<std::string, int>> seen;
        int place = 0;
        for (const boards::BoardRow& row : snapshot.entries) {
            int rank = 0;
            if (!row.pinned) {
                ++place;
                rank = ParseRank(row.rank).value_or(place);
            }
            if (seen.emplace(row.keyword, rank).second)
                rows.emplace_back(std::to_string(rank), &row);
        }
        sqlite::Statement insert = db.Prepare("INSERT INTO snapshots (board, tab, source, fetched_at, "
                                              "site_updated_at, row_count) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insert.Bind(1, std::int64_t{snapshot.boardId});
        insert.Bind(2, snapshot.tab);
        insert.Bind(3, static_cast<std::int64_t>(snapshot.source));
        insert.Bind(4, static_cast<std::int64_t>(snapshot.fetchedAt.time_since_epoch().count()));
        insert.Bind(5, snapshot.siteUpdateTime);
        insert.Bind(6, static_cast<std::int64_t>(rows.size()));
        insert.Step();
        const std::int64_t id = db.LastInsertRowid();
        for (const auto& [rank, row] : rows) {
            sqlite::Statement keyword = db.Prepare("INSERT OR IGNORE INTO keywords (text) VALUES (?1)");
            keyword.Bind(1, row->keyword);
            keyword.Step();
            sqlite::Statement entry = db.Prepare(
                "INSERT INTO entries VALUES ((SELECT id FROM keywords WHERE text = ?1), ?2, ?3, ?4, ?5, ?6)");
            entry.Bind(1, row->keyword);
            entry.Bind(2, id);
            entry.Bind(3, std::stoll(rank));
            entry.Bind(4, static_cast<std::int64_t>(row->mark));
            entry.Bind(5, ParseSearchIndex(row->index));
            entry.Bind(6, static_cast<std::int64_t>(row->trend));
            entry.Step();
        }
    }
    transaction.Commit();
}

std::string Text(sqlite::Connection& db, const std::string& sql) {
    sqlite::Statement statement = db.Prepare(sql);
    return statement.Step() ? statement.Text(0) : std::string();
}

// A history of the first version with two real answers in it: one holds a sponsored entry, which that version
// stored as a second row of rank 4, and one a word behind U+200B. Migrated, the sponsored entry is gone from the
// history, the item of rank 4 stays, and the word is found without its zero-width space.
TEST(Schema, MigratesAFirstVersionHistoryOfRealAnswers) {
    const std::optional<std::string> sponsored =
        ReadSharedPage("today/baidu-api-board-platform-web-realtime-2025-11-23-sponsored.json");
    const std::optional<std::string> zeroWidth =
        ReadSharedPage("today/baidu-api-board-platform-web-realtime-2024-02-24-zero-width.json");
    if (!sponsored || !zeroWidth) {
        if (testsupport::SharedPagesRequired())
            FAIL() << "missing from " << TOVALEN_SHARED_PAGES;
        GTEST_SKIP() << "no shared pages";
    }
    const Snapshot withEntry = AsFirstVersionRead(*sponsored, 1'763'879'500);
    const Snapshot withZeroWidth = AsFirstVersionRead(*zeroWidth, 1'708'773'100);
    // The real answers as this test reads them: the sponsored entry fourth, without a rank.
    ASSERT_EQ(withEntry.entries[4].rank, "");
    const std::string entryWord = withEntry.entries[4].keyword;
    const std::string fourthWord = withEntry.entries[5].keyword;
    ASSERT_EQ(withEntry.entries[5].rank, "4");
    const auto spaced = std::ranges::find_if(
        withZeroWidth.entries, [](const boards::BoardRow& row) { return row.keyword.starts_with("\u200B"); });
    ASSERT_NE(spaced, withZeroWidth.entries.end());
    const std::string bareWord = spaced->keyword.substr(3);
    // An old-site page whose two rows share a rank: no sponsored entry, so both stay.
    const Snapshot oldPage = MakeSnapshot(26, 1'700'000'000, std::nullopt,
                                          {{"1", "甲", boards::Mark::None, "", boards::Trend::Up},
                                           {"", "乙", boards::Mark::None, "", boards::Trend::None},
                                           {"2", "丙", boards::Mark::None, "", boards::Trend::Up}});

    TempDir dir;
    const std::string path = dir.File("history.sqlite3");
    WriteFirstVersion(path, {withZeroWidth, withEntry, oldPage});
    {
        sqlite::Connection before(path, SQLITE_OPEN_READONLY);
        ASSERT_EQ(before.QueryInteger("SELECT count(*) FROM entries WHERE snapshot_id = 2 AND rank = 4"), 2);
    }

    HistoryStore store(path);
    ASSERT_TRUE(store.Open().ok()) << store.Open().detail;
    EXPECT_TRUE(store.KeywordHistory(entryWord).points.empty()) << "the sponsored entry is still there";
    const HistoryResult fourth = store.KeywordHistory(fourthWord);
    ASSERT_EQ(fourth.points.size(), 1u);
    EXPECT_EQ(fourth.points[0].rank, 4);
    const HistoryResult bare = store.KeywordHistory(bareWord);
    ASSERT_EQ(bare.points.size(), 1u);
    EXPECT_EQ(bare.points[0].rank, ParseRank(spaced->rank));
    // The next answer compares with the migrated snapshot: the sponsored entry was never ranked there.
    Snapshot next = withEntry;
    next.siteUpdateTime = *next.siteUpdateTime + 600;
    next.entries = {withEntry.entries[4], withEntry.entries[5]};
    const EarlierRanksResult earlier = store.EarlierRanks(next, testsupport::At(0));
    ASSERT_TRUE(earlier.fetchedAt);
    EXPECT_EQ(earlier.ranks, (std::vector<std::optional<int>>{std::nullopt, 4}));
    EXPECT_EQ(store.KeywordHistory("乙", 26).points.size(), 1u);
    EXPECT_EQ(store.KeywordHistory("甲", 26).points.size(), 1u);

    sqlite::Connection db(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(db.QueryInteger("PRAGMA user_version"), static_cast<std::int64_t>(SchemaSteps().size()));
    EXPECT_EQ(db.QueryInteger("SELECT count(*) FROM snapshots WHERE row_count <> "
                              "(SELECT count(*) FROM entries WHERE snapshot_id = snapshots.id)"),
              0);
    EXPECT_EQ(db.QueryInteger("SELECT row_count FROM snapshots WHERE id = 2"),
              static_cast<std::int64_t>(withEntry.entries.size()) - 1);
    EXPECT_EQ(db.QueryInteger("SELECT count(*) FROM keywords WHERE key IS NOT NULL"), 1);
    EXPECT_EQ(Text(db, "SELECT key FROM keywords WHERE key IS NOT NULL"), bareWord);
    EXPECT_EQ(Text(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.QueryInteger("SELECT count(*) FROM pragma_foreign_key_check"), 0);
    EXPECT_TRUE(HasSchemaOf(db, static_cast<std::int64_t>(SchemaSteps().size())));
}

// A reader (--history, the chart) of a first-version history after an upgrade: it brings the file up to date
// and answers at once, instead of refusing it until the next recording.
TEST(Schema, AReaderUpgradesAFirstVersionHistory) {
    TempDir dir;
    const std::string path = dir.File("history.sqlite3");
    const Snapshot first = MakeSnapshot(1, 1'700'000'000, 1'700'000'000,
                                        {{"1", "甲", boards::Mark::None, "10", boards::Trend::Same},
                                         {"2", "\u200B乙", boards::Mark::New, "", boards::Trend::Up}});
    WriteFirstVersion(path, {first});

    HistoryStore reader(path, HistoryStore::Mode::ReadOnly);
    const HistoryResult history = reader.KeywordHistory("乙");
    ASSERT_TRUE(history.outcome.ok()) << history.outcome.detail;
    ASSERT_EQ(history.points.size(), 1u);
    EXPECT_EQ(history.points[0].rank, 2);
    sqlite::Connection db(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(db.QueryInteger("PRAGMA user_version"), static_cast<std::int64_t>(SchemaSteps().size()));
}

} // namespace
} // namespace tovalen::history
