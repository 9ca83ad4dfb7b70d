// The history store on real files: recording and the no-duplicate rule, exact query results, pruning, and
// what happens when the file is damaged, someone else's, locked by another process, shared with one, or
// cannot grow.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "history/history_store.h"
#include "history/schema.h"
#include "support/child_process.h"
#include "support/history_snapshots.h"
#include "support/pages.h"
#include "support/query_file.h"
#include "support/temp_dir.h"

namespace tovalen::history {
namespace {

using testsupport::At;
using testsupport::ChildProcess;
using testsupport::MakeSnapshot;
using testsupport::ReadFileBytes;
using testsupport::RunProgram;
using testsupport::TempDir;

using boards::BoardRow;
using boards::Mark;
using boards::Trend;

const BoardRow Pinned{"置顶", "置顶新闻", Mark::None, "7904313", Trend::None, true};
const BoardRow First{"1", "315晚会", Mark::Hot, "7809452", Trend::Same};
const BoardRow Second{"2", "鸡爪公司", Mark::New, "7712541", Trend::Up};
const BoardRow Third{"3", "装修一套房", Mark::None, "", Trend::Down};

// The point a row stored on `board` at `at` gives back: the pinned item as rank 0.
HistoryPoint Point(std::int64_t at, int board, const BoardRow& row) {
    return {At(at),   board, row.pinned ? 0 : ParseRank(row.rank).value(), row.mark, ParseSearchIndex(row.index),
            row.trend};
}

// The row at another rank; rank 0 makes it the pinned item.
BoardRow Ranked(BoardRow row, int rank) {
    row.pinned = rank == 0;
    row.rank = row.pinned ? std::string(boards::PinnedRank) : std::to_string(rank);
    return row;
}

using testsupport::QueryFile;

// The file and its write-ahead log together.
std::uintmax_t StoredSize(const std::string& path) {
    std::error_code noLog;
    const std::uintmax_t log = std::filesystem::file_size(path + "-wal", noLog);
    return std::filesystem::file_size(path) + (noLog ? 0 : log);
}

TEST(HistoryStore, RecordsSnapshotsAndAnswersPerBoardAndOverAll) {
    TempDir dir;
    const std::string path = dir.File("data/tovalen/history.sqlite3");
    HistoryStore store(path);
    ASSERT_EQ(store.Record(MakeSnapshot(1, 1000, 990, {Pinned, First, Second, Third})).status, Status::Ok);
    ASSERT_EQ(store.Record(MakeSnapshot(1, 1600, 1590, {Ranked(Second, 1), Ranked(First, 2)})).status, Status::Ok);
    ASSERT_EQ(store.Record(MakeSnapshot(26, 1300, std::nullopt, {Ranked(First, 7)})).status, Status::Ok);
    ASSERT_EQ(store.Record(MakeSnapshot(1, 2200, 2190, {Ranked(First, 0), Second})).status, Status::Ok);

    // Ordered by time across boards; the pinned place reads as rank 0.
    const HistoryResult all = store.KeywordHistory("315晚会");
    ASSERT_TRUE(all.outcome.ok()) << all.outcome.detail;
    EXPECT_EQ(all.points,
              (std::vector<HistoryPoint>{Point(1000, 1, First), Point(1300, 26, Ranked(First, 7)),
                                         Point(1600, 1, Ranked(First, 2)), Point(2200, 1, Ranked(First, 0))}));
    const HistoryResult film = store.KeywordHistory("315晚会", 26);
    EXPECT_EQ(film.points, (std::vector<HistoryPoint>{Point(1300, 26, Ranked(First, 7))}));
    EXPECT_TRUE(store.KeywordHistory("315晚会", 4).points.empty());
    EXPECT_TRUE(store.KeywordHistory("315").points.empty()) << "a keyword matches whole, not as a prefix";

    const SummaryResult summary = store.KeywordSummary("315晚会", 1);
    ASSERT_TRUE(summary.outcome.ok());
    EXPECT_EQ(summary.summary, (HistorySummary{3, At(1000), At(2200), 1, true}));
    EXPECT_EQ(store.KeywordSummary("315晚会").summary, (HistorySummary{4, At(1000), At(2200), 1, true}));
    EXPECT_EQ(store.KeywordSummary("置顶新闻").summary, (HistorySummary{1, At(1000), At(1000), std::nullopt, true}));
    EXPECT_EQ(store.KeywordSummary("装修一套房").summary, (HistorySummary{1, At(1000), At(1000), 3, false}));
    EXPECT_EQ(store.KeywordSummary("没有的词").summary.snapshots, 0);

    // What another program sees: WAL, the version, our application id, a keyword stored once.
    EXPECT_EQ(QueryFile(path, "PRAGMA user_version"), static_cast<std::int64_t>(SchemaSteps().size()));
    EXPECT_EQ(QueryFile(path, "PRAGMA application_id"), HistoryApplicationId);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM keywords WHERE text = '315晚会'"), 1);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM snapshots"), 4);
    std::ifstream header(path, std::ios::binary);
    char bytes[20] = {};
    header.read(bytes, sizeof bytes);
    EXPECT_EQ(bytes[18], 2) << "WAL is recorded in the file header";
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(path).parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all)
        << "a created data folder is private";
}

TEST(HistoryStore, SkipsASnapshotEqualToTheBoardsPreviousOne) {
    struct Case {
        const char* name;
        Snapshot next;
        Status expected;
    };
    // Each case follows the same two snapshots: board 1 (today's site, update 500) and board 2 (the old site's page).
    const std::vector<BoardRow> rows = {Pinned, First, Second, Third};
    auto with = [&](auto change) {
        std::vector<BoardRow> changed = rows;
        change(changed);
        return changed;
    };
    const Case cases[] = {
        {"same update time, rows changed", MakeSnapshot(1, 900, 500, {First}), Status::Unchanged},
        {"new update time, same rows", MakeSnapshot(1, 900, 501, rows), Status::Ok},
        {"old site's page, same rows", MakeSnapshot(2, 900, std::nullopt, rows), Status::Unchanged},
        {"same rows in another order", MakeSnapshot(2, 900, std::nullopt, {Third, Second, First, Pinned}),
         Status::Unchanged},
        {"one index differs", MakeSnapshot(2, 900, std::nullopt, with([](auto& r) { r[3].index = "1"; })), Status::Ok},
        {"one mark differs", MakeSnapshot(2, 900, std::nullopt, with([](auto& r) { r[1].mark = Mark::New; })),
         Status::Ok},
        {"one trend differs", MakeSnapshot(2, 900, std::nullopt, with([](auto& r) { r[2].trend = Trend::Same; })),
         Status::Ok},
        {"one rank differs", MakeSnapshot(2, 900, std::nullopt, with([](auto& r) { r[3].rank = "4"; })), Status::Ok},
        {"one row fewer", MakeSnapshot(2, 900, std::nullopt, with([](auto& r) { r.pop_back(); })), Status::Ok},
        {"one row more", MakeSnapshot(2, 900, std::nullopt, with([](auto& r) {
                                          r.push_back({"4", "新词", Mark::None, "", Trend::None});
                                      })),
         Status::Ok},
        {"an update time where there was none", MakeSnapshot(2, 900, 700, rows), Status::Ok},
        {"no update time where there was one", MakeSnapshot(1, 900, std::nullopt, rows), Status::Ok},
        {"a board with no snapshot yet", MakeSnapshot(3, 900, 500, rows), Status::Ok},
        {"no rows", MakeSnapshot(4, 900, 800, {}), Status::Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        HistoryStore store(dir.File("history.sqlite3"));
        ASSERT_TRUE(store.Record(MakeSnapshot(1, 100, 500, rows)).ok());
        ASSERT_TRUE(store.Record(MakeSnapshot(2, 100, std::nullopt, rows)).ok());
        EXPECT_EQ(store.Record(c.next).status, c.expected);
        const std::int64_t stored = c.expected == Status::Ok ? 3 : 2;
        EXPECT_EQ(QueryFile(store.path(), "SELECT count(*) FROM snapshots"), stored);
    }
}

TEST(HistoryStore, ComparesWithTheLatestSnapshotOfTheBoardOnly) {
    TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    ASSERT_TRUE(store.Record(MakeSnapshot(2, 100, std::nullopt, {First})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(2, 200, std::nullopt, {Second})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(5, 250, std::nullopt, {First})).ok());
    // Back to what board 2 showed two snapshots ago: a change, so it is kept.
    EXPECT_EQ(store.Record(MakeSnapshot(2, 300, std::nullopt, {First})).status, Status::Ok);
    EXPECT_EQ(store.Record(MakeSnapshot(2, 400, std::nullopt, {First})).status, Status::Unchanged);
    EXPECT_EQ(store.KeywordSummary("315晚会", 2).summary.snapshots, 2);
}

TEST(HistoryStore, KeepsARepeatedRowOnce) {
    TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    BoardRow again = First;
    again.index = "5";
    ASSERT_EQ(store.Record(MakeSnapshot(1, 100, 1, {First, again, Ranked(First, 9)})).status, Status::Ok);
    EXPECT_EQ(store.KeywordHistory("315晚会").points,
              (std::vector<HistoryPoint>{Point(100, 1, First), Point(100, 1, Ranked(First, 9))}));
    EXPECT_EQ(store.KeywordSummary("315晚会").summary.snapshots, 1);
    // The stored row count is what the no-duplicate rule compares with.
    EXPECT_EQ(store.Record(MakeSnapshot(1, 200, std::nullopt, {First, Ranked(First, 9)})).status, Status::Ok);
    EXPECT_EQ(store.Record(MakeSnapshot(1, 300, std::nullopt, {First, again, Ranked(First, 9)})).status,
              Status::Unchanged);
}

TEST(HistoryStore, ReadingOrPruningNoHistoryCreatesNoFile) {
    TempDir dir;
    const std::string path = dir.File("missing/history.sqlite3");
    HistoryStore reader(path, HistoryStore::Mode::ReadOnly);
    const HistoryResult result = reader.KeywordHistory("315晚会");
    EXPECT_TRUE(result.outcome.ok());
    EXPECT_TRUE(result.points.empty());
    EXPECT_EQ(reader.Record(MakeSnapshot(1, 100, 1, {First})).status, Status::Failed);
    const PruneResult pruned = HistoryStore(path).Prune(0);
    EXPECT_TRUE(pruned.outcome.ok());
    EXPECT_EQ(pruned.snapshotsRemoved, 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));

    // Once a writer has made the file, the same reader finds what it wrote.
    HistoryStore writer(path);
    ASSERT_TRUE(writer.Record(MakeSnapshot(1, 100, 1, {First})).ok());
    EXPECT_EQ(reader.KeywordHistory("315晚会").points, std::vector<HistoryPoint>{Point(100, 1, First)});
}

// Runs `sql` on the file behind the store's back, as another program would.
void Execute(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A history of 40 snapshots of 50 keywords each, closed, so that everything is in the file itself.
void WriteForty(const std::string& path) {
    HistoryStore store(path);
    for (int i = 0; i < 40; ++i) {
        std::vector<BoardRow> rows;
        for (int rank = 1; rank <= 50; ++rank)
            rows.push_back({std::to_string(rank), "词" + std::to_string(i * 50 + rank), Mark::None,
                            std::to_string(1000 + rank), Trend::Same});
        ASSERT_TRUE(store.Record(MakeSnapshot(1, 100 + i, 100 + i, rows)).ok());
    }
}

std::int64_t Now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()).time_since_epoch().count();
}

// A file that is not a history this program may write is reported unavailable and left exactly as it was,
// by a writer and by a reader alike: damaged ones, other programs' databases, files that claim to be a history
// but hold other tables, and histories of a later version.
TEST(HistoryStore, LeavesAnUnusableFileUntouched) {
    TempDir dir;
    // A real history whose entries pages are overwritten in the middle of the file, last checked two days ago.
    const std::string damagedPath = dir.File("damaged.sqlite3");
    WriteForty(damagedPath);
    Execute(damagedPath, ("UPDATE checks SET checked_at = " + std::to_string(Now() - 2 * 86400)).c_str());
    // Closing the last connection moved everything into the file itself.
    ASSERT_FALSE(std::filesystem::exists(damagedPath + "-wal"));
    const std::string healthy = ReadFileBytes(damagedPath).value_or("");
    constexpr std::size_t PageSize = 4096;
    ASSERT_GT(healthy.size(), 10 * PageSize);
    std::string damaged = healthy;
    const std::size_t middlePage = healthy.size() / PageSize / 2;
    std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(middlePage * PageSize), PageSize,
                static_cast<char>(0xA5));
    ASSERT_TRUE(dir.Write("damaged.sqlite3", damaged));
    ASSERT_TRUE(dir.Write("truncated.sqlite3", healthy.substr(0, 3 * PageSize)));

    // Another program's database at the history path.
    const std::string foreignPath = dir.File("foreign.sqlite3");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreignPath.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    // A history written by a later version of the program.
    const std::string newerPath = dir.File("newer.sqlite3");
    {
        HistoryStore store(newerPath);
        ASSERT_TRUE(store.Record(MakeSnapshot(1, 100, 1, {First})).ok());
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(newerPath.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA user_version = 99; PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const std::string header = ReadFileBytes(newerPath).value_or("").substr(0, 100);

    ASSERT_TRUE(dir.Write("garbage.sqlite3", std::string(8192, 'x')));
    ASSERT_TRUE(dir.Write("header-only.sqlite3", header));

    // Files that carry this program's application id and a version it knows, but not its tables.
    const std::string id = "PRAGMA application_id = " + std::to_string(HistoryApplicationId) + ";";
    const std::string latest = "PRAGMA user_version = " + std::to_string(SchemaSteps().size()) + ";";
    struct Forged {
        const char* name;
        std::string sql;
    };
    const Forged forged[] = {
        {"forged-v1.sqlite3", id + "PRAGMA user_version = 1; CREATE TABLE notes (text TEXT);"},
        {"forged-latest.sqlite3", id + latest + "CREATE TABLE notes (text TEXT);"},
        {"forged-v0.sqlite3", id + "CREATE TABLE notes (text TEXT);"},
        {"same-names-v1.sqlite3", id + "PRAGMA user_version = 1; CREATE TABLE keywords (id INTEGER, word TEXT);"
                                       "CREATE TABLE snapshots (id INTEGER); CREATE TABLE entries (x);"},
    };
    for (const Forged& file : forged)
        Execute(dir.File(file.name), file.sql.c_str());
    // A real history to which another program added a table of its own.
    const std::string addedPath = dir.File("history-plus-table.sqlite3");
    WriteForty(addedPath);
    Execute(addedPath, "PRAGMA journal_mode = DELETE; CREATE TABLE notes (text TEXT)");

    for (const char* name : {"damaged.sqlite3", "foreign.sqlite3", "newer.sqlite3", "garbage.sqlite3",
                             "truncated.sqlite3", "header-only.sqlite3", "forged-v1.sqlite3", "forged-latest.sqlite3",
                             "forged-v0.sqlite3", "same-names-v1.sqlite3", "history-plus-table.sqlite3"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        const std::optional<std::string> before = ReadFileBytes(path);
        ASSERT_TRUE(before);
        for (const HistoryStore::Mode mode : {HistoryStore::Mode::ReadWrite, HistoryStore::Mode::ReadOnly}) {
            HistoryStore store(path, mode);
            const Outcome recorded = store.Record(MakeSnapshot(1, 5000, 5000, {First}));
            const HistoryResult history = store.KeywordHistory("315晚会");
            if (mode == HistoryStore::Mode::ReadWrite) {
                EXPECT_EQ(recorded.status, Status::Unavailable) << recorded.detail;
                EXPECT_EQ(recorded.message.rfind("历史记录不可用", 0), 0u) << recorded.message;
            }
            // A reader may find nothing wrong in the pages it reads of a damaged file, but it never writes.
            const bool damagedPages =
                std::string(name) == "damaged.sqlite3" || std::string(name) == "truncated.sqlite3";
            if (!damagedPages) {
                EXPECT_EQ(history.outcome.status, Status::Unavailable);
            }
            EXPECT_TRUE(history.points.empty());
            // A reader refuses to prune; an unavailable file stays unavailable.
            const bool readerWorks = mode == HistoryStore::Mode::ReadOnly && history.outcome.ok();
            EXPECT_EQ(store.Prune(0).outcome.status, readerWorks ? Status::Failed : Status::Unavailable);
        }
        EXPECT_TRUE(ReadFileBytes(path) == before) << "the file changed";
        // Header byte 18 is 1 in rollback mode: such a file gets a log only if it is switched to WAL.
        if (before->size() > 18 && (*before)[18] == 1) {
            EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << "the file was switched to WAL";
        }
    }
}

// The whole-file check costs as much as reading the file, so it runs at most once a day: a page damaged since
// the last check is found by the next opening a day later, or by the first write that meets it.
TEST(HistoryStore, ChecksTheWholeFileAtMostOnceADay) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> checkedAgo; // seconds; empty: the file has no time of a check
        bool checks;
    };
    const Case cases[] = {
        {"checked a minute ago", 60, false},    {"checked a minute short of a day ago", 86400 - 60, false},
        {"checked a day ago", 86400, true},     {"checked two days ago", 2 * 86400, true},
        {"checked in the future", -3600, true}, {"never checked", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("history.sqlite3");
        WriteForty(path);
        Execute(path, c.checkedAgo ? ("UPDATE checks SET checked_at = " + std::to_string(Now() - *c.checkedAgo)).c_str()
                                   : "DELETE FROM checks");
        // The first leaf of the entries, which holds the oldest keywords: a snapshot of new keywords is written
        // far from it.
        const long long page = QueryFile(path, "SELECT pageno FROM dbstat WHERE name = 'entries' AND "
                                               "pagetype = 'leaf' ORDER BY path LIMIT 1");
        ASSERT_GT(page, 1);
        std::string bytes = ReadFileBytes(path).value_or("");
        const auto pageSize = static_cast<std::size_t>(QueryFile(path, "PRAGMA page_size"));
        ASSERT_GE(bytes.size(), static_cast<std::size_t>(page) * pageSize);
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * pageSize + 8), 64, '\xA5');
        ASSERT_TRUE(dir.Write("history.sqlite3", bytes));

        HistoryStore store(path);
        const Outcome recorded =
            store.Record(MakeSnapshot(1, 5000, 5000, {{"1", "新词", Mark::None, "", Trend::Same}}));
        if (c.checks) {
            EXPECT_EQ(recorded.status, Status::Unavailable) << recorded.detail;
            EXPECT_TRUE(ReadFileBytes(path) == bytes) << "the damaged file was written";
        } else {
            EXPECT_EQ(recorded.status, Status::Ok) << "the file was checked again: " << recorded.detail;
        }
    }
}

// A check that finds the file sound is noted in it, so that the next openings within a day skip it; a new file
// is sound as it is made.
TEST(HistoryStore, NotesTheTimeOfASoundCheck) {
    TempDir dir;
    const std::string path = dir.File("history.sqlite3");
    const std::int64_t start = Now();
    ASSERT_TRUE(HistoryStore(path).Open().ok());
    EXPECT_GE(QueryFile(path, "SELECT checked_at FROM checks"), start);
    Execute(path, "UPDATE checks SET checked_at = 1000");
    ASSERT_TRUE(HistoryStore(path).Open().ok());
    EXPECT_GE(QueryFile(path, "SELECT checked_at FROM checks"), start);
    EXPECT_LE(QueryFile(path, "SELECT checked_at FROM checks"), Now());
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM checks"), 1);
}

// The window keeps one store open for hours. A history file deleted (with or without its log) or replaced
// meanwhile is let go of: the next snapshot goes to the file at the path then, never to the deleted one.
TEST(HistoryStore, LetsGoOfAFileDeletedOrReplacedWhileOpen) {
    struct Case {
        const char* name;
        std::vector<const char*> removed;
        bool replaced; // another history takes the path
    };
    const Case cases[] = {
        {"the file alone deleted", {""}, false},
        {"the file and its log deleted", {"", "-wal", "-shm"}, false},
        {"another history put in its place", {""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("history.sqlite3");
        HistoryStore store(path);
        ASSERT_TRUE(store.Record(MakeSnapshot(1, 100, 100, {First, Second})).ok());
        ASSERT_TRUE(store.Record(MakeSnapshot(1, 200, 200, {Second, First})).ok());
        for (const char* suffix : c.removed)
            std::filesystem::remove(path + suffix);
        if (c.replaced) {
            const std::string other = dir.File("other.sqlite3");
            ASSERT_TRUE(HistoryStore(other).Record(MakeSnapshot(26, 150, std::nullopt, {Third})).ok());
            std::filesystem::rename(other, path);
        }

        ASSERT_EQ(store.Record(MakeSnapshot(1, 300, 300, {Ranked(Third, 1)})).status, Status::Ok);
        EXPECT_EQ(store.KeywordHistory("装修一套房").points.size(), c.replaced ? 2u : 1u);
        EXPECT_TRUE(store.KeywordHistory("315晚会").points.empty()) << "the deleted file is still read";
        // What a new program finds at the path.
        HistoryStore reader(path, HistoryStore::Mode::ReadOnly);
        EXPECT_EQ(reader.KeywordSummary("装修一套房", 1).summary.snapshots, 1);
        EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM snapshots"), c.replaced ? 2 : 1);
        EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM keywords WHERE text = '315晚会'"), 0);
    }
}

// An unusable file stays unavailable only while it is there: once the user removes it, recording goes on.
TEST(HistoryStore, RecordsAgainOnceAnUnusableFileIsRemoved) {
    TempDir dir;
    const std::string path = dir.File("history.sqlite3");
    ASSERT_TRUE(dir.Write("history.sqlite3", std::string(8192, 'x')));
    HistoryStore store(path);
    EXPECT_EQ(store.Record(MakeSnapshot(1, 100, 100, {First})).status, Status::Unavailable);
    EXPECT_EQ(store.Record(MakeSnapshot(1, 200, 200, {First})).status, Status::Unavailable);
    std::filesystem::remove(path);
    EXPECT_EQ(store.Record(MakeSnapshot(1, 300, 300, {First})).status, Status::Ok);
    EXPECT_EQ(store.KeywordHistory("315晚会").points, std::vector<HistoryPoint>{Point(300, 1, First)});
}

// Today's site gives every item a rank of its own; a row without one that took its place as a rank already
// taken is a sponsored entry, as earlier versions stored them, and is not kept. The old site's pages keep such
// a row, as they always did.
TEST(HistoryStore, LeavesOutARowThatTookAnotherRowsRankOnTodaysSite) {
    TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    const BoardRow sponsored{"", "赞助词", Mark::None, "", Trend::None};
    const BoardRow unranked{"", "无名次", Mark::None, "", Trend::None};
    // The sponsored row sits third and takes place 3, which is the next item's rank; the unranked one takes
    // place 6, which no item has.
    const std::vector<BoardRow> rows{First, Second, sponsored, Third, Ranked(First, 4), unranked};
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 100, 100, rows)).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(2, 100, std::nullopt, rows)).ok());
    EXPECT_EQ(store.KeywordHistory("赞助词").points, (std::vector<HistoryPoint>{Point(100, 2, Ranked(sponsored, 3))}));
    EXPECT_EQ(store.KeywordHistory("装修一套房", 1).points, std::vector<HistoryPoint>{Point(100, 1, Third)});
    EXPECT_EQ(store.KeywordHistory("无名次", 1).points, std::vector<HistoryPoint>{Point(100, 1, Ranked(unranked, 6))});
    EXPECT_EQ(QueryFile(store.path(), "SELECT row_count FROM snapshots WHERE board = 1"), 5);
}

// Keywords are compared without their format characters and with their spaces evened out, in either
// direction; each snapshot keeps the text as the site sent it.
TEST(HistoryStore, FindsAKeywordInEachOfItsForms) {
    TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    const BoardRow plain{"1", "尼日利亚 封杀", Mark::None, "1", Trend::Same};
    BoardRow zeroWidth = Ranked(plain, 2);
    zeroWidth.keyword = "\u200B尼日利亚\u00A0封杀 ";
    BoardRow joined = Ranked(plain, 3);
    joined.keyword = "尼日利亚\u2060 \u2002封杀\uFEFF";
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 100, 100, {plain})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 200, 200, {zeroWidth})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 300, 300, {joined})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 400, 400, {{"1", "尼日利亚封杀", Mark::None, "1", Trend::Same}})).ok());
    const std::vector<HistoryPoint> expected{Point(100, 1, plain), Point(200, 1, zeroWidth), Point(300, 1, joined)};
    for (const std::string& asked : {plain.keyword, zeroWidth.keyword, joined.keyword, std::string(" 尼日利亚 封杀")}) {
        SCOPED_TRACE(asked);
        EXPECT_EQ(store.KeywordHistory(asked).points, expected);
        EXPECT_EQ(store.KeywordSummary(asked, 1).summary, (HistorySummary{3, At(100), At(300), 1, false}));
    }
    EXPECT_EQ(store.KeywordHistory("尼日利亚封杀").points.size(), 1u) << "a space between words still counts";
    EXPECT_EQ(QueryFile(store.path(), "SELECT count(*) FROM keywords"), 4) << "each text is kept as it came";
}

// The points tell where the keyword left the board and came back: a snapshot of the board without it lies
// between them. Other boards and a second row in the same snapshot are no absence.
TEST(HistoryStore, MarksWhereTheKeywordLeftTheBoardAndCameBack) {
    TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 100, 100, {First})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 200, 200, {Ranked(First, 2)})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(26, 250, std::nullopt, {Ranked(First, 5)})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 300, 300, {Second})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(26, 350, std::nullopt, {Second})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 400, 400, {Ranked(First, 3), Ranked(First, 9)})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 500, 500, {First})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(26, 600, std::nullopt, {Ranked(First, 4)})).ok());

    std::vector<HistoryPoint> expected{
        Point(100, 1, First),
        Point(200, 1, Ranked(First, 2)),
        Point(250, 26, Ranked(First, 5)),
        Point(400, 1, Ranked(First, 3)),
        Point(400, 1, Ranked(First, 9)),
        Point(500, 1, First),
        Point(600, 26, Ranked(First, 4)),
    };
    expected[3].afterAbsence = true; // board 1 at 300 without it
    expected[6].afterAbsence = true; // board 26 at 350 without it
    EXPECT_EQ(store.KeywordHistory("315晚会").points, expected);
    std::vector<HistoryPoint> film{expected[2], expected[6]};
    EXPECT_EQ(store.KeywordHistory("315晚会", 26).points, film);
}

TEST(HistoryStore, WaitsForALockedFileThenSkipsTheSnapshot) {
    TempDir dir;
    const std::string path = dir.File("history.sqlite3");
    HistoryStore store(path);
    ASSERT_TRUE(store.Record(MakeSnapshot(1, 100, 100, {First})).ok());

    const std::string ready = dir.File("locked");
    ChildProcess holder({HISTORY_HELPER, "hold-lock", path, ready});
    for (int i = 0; i < 1000 && !std::filesystem::exists(ready) && holder.Running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the helper did not take the lock";

    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = store.Record(MakeSnapshot(1, 200, 200, {Second}));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome.status, Status::Busy);
    EXPECT_EQ(outcome.message, "历史记录库正被其他程序占用，本次刷新未记入历史。");
    EXPECT_GE(waited, std::chrono::seconds(1));
    EXPECT_LE(waited, std::chrono::seconds(4));
    // Reading does not wait for a writer.
    EXPECT_EQ(store.KeywordHistory("315晚会").points.size(), 1u);

    // A store that meets the lock while opening the file skips the snapshot with the same words.
    HistoryStore second(path);
    EXPECT_EQ(second.Record(MakeSnapshot(1, 250, 250, {Second})).message, outcome.message);

    holder.Stop();
    EXPECT_EQ(store.Record(MakeSnapshot(1, 300, 300, {Second})).status, Status::Ok);
    EXPECT_EQ(store.KeywordHistory("鸡爪公司").points, std::vector<HistoryPoint>{Point(300, 1, Second)});
}

TEST(HistoryStore, TwoProcessesRecordAtOnce) {
    TempDir dir;
    // Both start on a file that does not exist yet, so they also race to create and migrate it.
    const std::string path = dir.File("new/history.sqlite3");
    ChildProcess first({HISTORY_HELPER, "record", path, "1", "200", "1000000"});
    ChildProcess second({HISTORY_HELPER, "record", path, "2", "200", "2000000"});
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM snapshots WHERE board = 1"), 200);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM snapshots WHERE board = 2"), 200);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM entries"), 400 * 51);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM keywords"), 51);
    EXPECT_EQ(QueryFile(path, "PRAGMA user_version"), static_cast<std::int64_t>(SchemaSteps().size()));
}

// The window's refreshes each run on a thread of their own and share one store.
TEST(HistoryStore, ThreadsShareOneStore) {
    TempDir dir;
    HistoryStore store(dir.File("history.sqlite3"));
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int board = 1; board <= 4; ++board)
        threads.emplace_back([&store, &failures, board] {
            for (int i = 0; i < 25; ++i) {
                if (!store.Record(MakeSnapshot(board, 100 + i, 100 + i, {Ranked(First, 1 + i % 3)})).ok())
                    ++failures;
                if (store.KeywordHistory("315晚会", board).points.size() != static_cast<std::size_t>(i + 1))
                    ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(store.KeywordSummary("315晚会").summary.snapshots, 100);
}

TEST(HistoryStore, AFullDiskFailsTheTransactionOnly) {
    TempDir dir;
    const std::string path = dir.File("history.sqlite3");
    {
        HistoryStore store(path);
        ASSERT_TRUE(store.Record(MakeSnapshot(1, 100, 100, {First, Second})).ok());
    }
    const auto limit = std::filesystem::file_size(path) + 64 * 1024;
    // The helper records a 4 MB snapshot with its files limited to 64 KB more than the file has now.
    EXPECT_EQ(RunProgram({HISTORY_HELPER, "fill", path, std::to_string(limit)}), 0);

    HistoryStore store(path);
    EXPECT_EQ(store.KeywordHistory("315晚会").points, std::vector<HistoryPoint>{Point(100, 1, First)});
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM snapshots"), 1);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM keywords"), 2);
    EXPECT_TRUE(store.Record(MakeSnapshot(1, 200, 200, {Second})).ok());
}

TEST(HistoryStore, PrunesOldSnapshotsAndTheirKeywords) {
    TempDir dir;
    const std::string path = dir.File("history.sqlite3");
    HistoryStore store(path);
    const std::int64_t day = 86400;
    const std::int64_t now = 1'773'617'488;
    // Old snapshots carry many keywords of their own, so that removing them leaves free pages to compact.
    for (int i = 0; i < 30; ++i) {
        std::vector<BoardRow> rows{First};
        for (int rank = 2; rank <= 50; ++rank)
            rows.push_back({std::to_string(rank), "旧词" + std::to_string(i * 100 + rank), Mark::None,
                            std::to_string(1000 + rank), Trend::Same});
        ASSERT_TRUE(store.Record(MakeSnapshot(1, now - 10 * day + i, now - 10 * day + i, rows)).ok());
    }
    ASSERT_TRUE(store.Record(MakeSnapshot(1, now - 3 * day - 1, now - 3 * day - 1, {First, Second})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(1, now - 3 * day, now - 3 * day, {Second, Ranked(Third, 2)})).ok());
    ASSERT_TRUE(store.Record(MakeSnapshot(26, now - 1 * day, std::nullopt, {Ranked(First, 4)})).ok());
    const auto sizeBefore = StoredSize(path);

    const PruneResult pruned = store.Prune(3, std::chrono::system_clock::time_point(std::chrono::seconds(now)));
    ASSERT_TRUE(pruned.outcome.ok()) << pruned.outcome.detail;
    EXPECT_EQ(pruned.snapshotsRemoved, 31) << "exactly three days old is kept";
    EXPECT_TRUE(pruned.compacted);
    EXPECT_LT(StoredSize(path), sizeBefore);
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u) << "the log is emptied after compaction";

    EXPECT_EQ(store.KeywordHistory("315晚会").points,
              std::vector<HistoryPoint>{Point(now - day, 26, Ranked(First, 4))});
    EXPECT_EQ(store.KeywordHistory("鸡爪公司").points, std::vector<HistoryPoint>{Point(now - 3 * day, 1, Second)});
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM keywords"), 3) << "keywords of removed snapshots go too";
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM entries"), 3);

    EXPECT_EQ(store.Prune(-1).outcome.status, Status::Failed);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM snapshots"), 2);

    // Recording goes on, and a second prune removes everything older than its moment.
    EXPECT_TRUE(store.Record(MakeSnapshot(1, now, now, {Third})).ok());
    EXPECT_EQ(store.Prune(0, std::chrono::system_clock::time_point(std::chrono::seconds(now + 1))).snapshotsRemoved, 3);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM keywords"), 0);
}

} // namespace
} // namespace tovalen::history
