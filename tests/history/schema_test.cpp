// Migrations: the missing steps run together in one transaction, from any older version, and a file of a
// later version is left as it is.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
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

} // namespace
} // namespace tovalen::history
