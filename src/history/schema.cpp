#include "history/schema.h"

#include <string>

#include "history/sqlite_handle.h"

namespace tovalen::history {

namespace {

// Keywords are stored once and referred to by number: a year of the real-time board repeats each keyword
// about fifty times, and the text is most of a row's size. Entries are kept in keyword order (the primary
// key), so one keyword's history is one range of the table and needs no second index; a snapshot's rows
// are found by the keyword and the rank, which is all the no-duplicate rule needs.
constexpr std::string_view Version1 = R"sql(
CREATE TABLE keywords (
    id   INTEGER PRIMARY KEY,
    text TEXT NOT NULL UNIQUE
);
CREATE TABLE snapshots (
    id              INTEGER PRIMARY KEY,
    board           INTEGER NOT NULL,
    tab             TEXT NOT NULL DEFAULT '',
    source          INTEGER NOT NULL CHECK (source IN (1, 2)),
    fetched_at      INTEGER NOT NULL,
    site_updated_at INTEGER,
    row_count       INTEGER NOT NULL CHECK (row_count > 0)
);
CREATE INDEX snapshots_by_board ON snapshots (board);
CREATE TABLE entries (
    keyword_id   INTEGER NOT NULL REFERENCES keywords (id),
    snapshot_id  INTEGER NOT NULL REFERENCES snapshots (id),
    rank         INTEGER NOT NULL CHECK (rank >= 0),
    mark         INTEGER NOT NULL CHECK (mark BETWEEN 0 AND 2),
    search_index INTEGER,
    trend        INTEGER NOT NULL CHECK (trend BETWEEN 0 AND 3),
    PRIMARY KEY (keyword_id, snapshot_id, rank)
) WITHOUT ROWID;
)sql";

constexpr std::string_view Steps[] = {Version1};

} // namespace

std::span<const std::string_view> SchemaSteps() {
    return Steps;
}

MigrationResult RunMigrations(sqlite::Connection& connection, std::span<const std::string_view> steps) {
    // The version is read inside the write transaction: two programs that open a new file at once migrate it
    // once, the second finding the first one's work done.
    sqlite::Transaction transaction(connection);
    const std::int64_t version = connection.QueryInteger("PRAGMA user_version");
    const auto latest = static_cast<std::int64_t>(steps.size());
    if (version > latest)
        return MigrationResult::Newer;
    if (version == latest)
        return MigrationResult::UpToDate;
    for (std::int64_t step = version; step < latest; ++step)
        connection.Execute(steps[static_cast<std::size_t>(step)]);
    connection.Execute("PRAGMA user_version = " + std::to_string(latest));
    if (version == 0)
        connection.Execute("PRAGMA application_id = " + std::to_string(HistoryApplicationId));
    transaction.Commit();
    return MigrationResult::Migrated;
}

} // namespace tovalen::history
