#include "history/schema.h"

#include <string>
#include <vector>

#include <sqlite3.h>

#include "history/sqlite_handle.h"
#include "text/keyword_key.h"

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

// Keywords are compared in their KeywordKey form: `key` holds it where it differs from the text (zero-width
// characters, odd spaces), so that the index stays small and "text = k OR key = k" finds every form of k.
// Earlier versions stored today's sponsored entries as rows: such an entry took the place of the item after
// it, so a second row of the same rank in a snapshot of today's site is one; they are removed here, keeping
// the row with a search index and a trend, as an item has them and a sponsored entry does not. The ranks held
// twice are found first, in one pass that needs no join, so that only their rows are looked at. `checks`
// holds the time of the last whole-file check, which runs at most once a day.
constexpr std::string_view Version2 = R"sql(
ALTER TABLE keywords ADD COLUMN key TEXT;
UPDATE keywords SET key = keyword_key(text) WHERE keyword_key(text) <> text;
CREATE INDEX keywords_by_key ON keywords (key) WHERE key IS NOT NULL;
CREATE TABLE checks (
    id         INTEGER PRIMARY KEY CHECK (id = 1),
    checked_at INTEGER NOT NULL
);
CREATE TEMP TABLE shared_ranks (snapshot_id, rank, PRIMARY KEY (snapshot_id, rank)) WITHOUT ROWID;
INSERT INTO shared_ranks
SELECT snapshot_id, rank FROM entries WHERE rank > 0 GROUP BY snapshot_id, rank HAVING count(*) > 1;
CREATE TEMP TABLE sponsored AS
SELECT keyword_id, snapshot_id, rank FROM (
    SELECT e.keyword_id, e.snapshot_id, e.rank,
           row_number() OVER (PARTITION BY e.snapshot_id, e.rank
                              ORDER BY e.search_index IS NULL, e.trend = 0, e.keyword_id) AS place
    FROM entries AS e
    JOIN shared_ranks AS d ON d.snapshot_id = e.snapshot_id AND d.rank = e.rank
    JOIN snapshots AS s ON s.id = e.snapshot_id
    WHERE s.source = 2)
WHERE place > 1;
DELETE FROM entries WHERE (keyword_id, snapshot_id, rank) IN (SELECT keyword_id, snapshot_id, rank FROM sponsored);
UPDATE snapshots SET row_count = row_count - (SELECT count(*) FROM sponsored WHERE snapshot_id = snapshots.id)
WHERE id IN (SELECT snapshot_id FROM sponsored);
DELETE FROM keywords WHERE id IN (SELECT keyword_id FROM sponsored)
                       AND NOT EXISTS (SELECT 1 FROM entries WHERE keyword_id = keywords.id);
DROP TABLE sponsored;
DROP TABLE shared_ranks;
)sql";

constexpr std::string_view Steps[] = {Version1, Version2};

// keyword_key(text): KeywordKey as an SQL function, for the migration that fills the keys.
void KeywordKeyFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const int size = sqlite3_value_bytes(arguments[0]);
    const std::string key = text::KeywordKey(std::string_view(text, static_cast<std::size_t>(size)));
    sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// The file's own tables, indexes, views and triggers in a comparable form; SQLite's internal ones left aside.
std::vector<std::string> SchemaObjects(const sqlite::Connection& db) {
    std::vector<std::string> objects;
    sqlite::Statement rows = db.Prepare("SELECT type, name, tbl_name, sql FROM sqlite_schema "
                                        "WHERE name NOT LIKE 'sqlite^_%' ESCAPE '^' ORDER BY type, name");
    while (rows.Step()) {
        std::string object;
        for (int column = 0; column < 4; ++column) {
            object += rows.Text(column);
            object += '\0';
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

} // namespace

std::span<const std::string_view> SchemaSteps() {
    return Steps;
}

void AddSchemaFunctions(sqlite::Connection& connection) {
    connection.Check(sqlite3_create_function_v2(connection.get(), "keyword_key", 1,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                KeywordKeyFunction, nullptr, nullptr, nullptr));
}

bool HasSchemaOf(const sqlite::Connection& connection, std::span<const std::string_view> steps, std::int64_t version) {
    if (version < 0 || version > static_cast<std::int64_t>(steps.size()))
        return false;
    // What the steps make of an empty database, made again in memory: SQLite keeps each object's statement as
    // it ran (an added column included), so the same steps give the same text.
    sqlite::Connection expected(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    AddSchemaFunctions(expected);
    for (std::int64_t step = 0; step < version; ++step)
        expected.Execute(steps[static_cast<std::size_t>(step)]);
    return SchemaObjects(connection) == SchemaObjects(expected);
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
