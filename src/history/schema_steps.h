#pragma once
// The history file's migration steps as SQL, oldest first: step i takes a file from user_version i to i + 1.
// schema.cpp runs them; at build time, schema_objects_generator runs them on an empty database to learn what
// a file of each version holds, which is what an existing file is compared with before it is written.

#include <string_view>

namespace tovalen::history {

// Keywords are stored once and referred to by number: a year of the real-time board repeats each keyword
// about fifty times, and the text is most of a row's size. Entries are kept in keyword order (the primary
// key), so one keyword's history is one range of the table and needs no second index; a snapshot's rows
// are found by the keyword and the rank, which is all the no-duplicate rule needs.
inline constexpr std::string_view Version1 = R"sql(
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
inline constexpr std::string_view Version2 = R"sql(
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

inline constexpr std::string_view MigrationSteps[] = {Version1, Version2};

/// The objects of a database that the comparison looks at, SQLite's own left aside, in a fixed order. Each
/// field of a row is followed by '\x1f'.
inline constexpr std::string_view SchemaObjectsSql =
    "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE name NOT LIKE 'sqlite^_%' ESCAPE '^' "
    "ORDER BY type, name";

} // namespace tovalen::history
