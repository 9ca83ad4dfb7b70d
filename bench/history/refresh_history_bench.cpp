// What the history adds to one refresh, on a generated year of 10-minute snapshots of the real-time board and
// on five such years: the trend worked out from the snapshot before, beside recording the refresh; the history's
// whole share of a `tovalen --print` (open the file to read the trend, open it to record, record), which must
// cost the same on an empty file and on five years; the whole-file check that every recording used to run and
// now runs once a day; and bringing a year recorded by the first version of the file up to date.
//
//     refresh_history_bench [benchmark flags] [YEAR_FILE [FIVE_YEAR_FILE]]
//
// The files (default: history-year.sqlite3 and history-five-years.sqlite3 in the current folder) are made on the
// first run through HistoryStore::Record, as a collector would make them, and kept; every benchmark that writes
// works on a copy.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "history/board_snapshot.h"
#include "history/board_trend.h"
#include "history/history_store.h"
#include "history/schema.h"
#include "history_year.h"

namespace {

namespace fs = std::filesystem;
using namespace tovalen;

constexpr std::int64_t Year = std::int64_t{bench::SnapshotsPerYear} * 600;

struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/tovalen-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

std::int64_t FileVersion(const std::string& path) {
    sqlite3* db = nullptr;
    std::int64_t version = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return version;
}

bool Execute(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    bool done =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// `years` years of the real-time board, recorded snapshot by snapshot. A file of an earlier version of the
// program is made anew.
void Generate(const std::string& path, int years) {
    if (fs::exists(path) && FileVersion(path) == static_cast<std::int64_t>(history::SchemaSteps().size()))
        return;
    const std::string part = path + ".part";
    fs::remove(part);
    {
        history::HistoryStore store(part);
        bench::BoardYear year;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < years * bench::SnapshotsPerYear; ++i) {
            const history::Outcome outcome = store.Record(year.Next());
            if (!outcome.ok()) {
                std::fprintf(stderr, "snapshot %d: %s (%s)\n", i, outcome.message.c_str(), outcome.detail.c_str());
                std::exit(1);
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("generated %s: %d snapshots in %.1f s\n", path.c_str(), years * bench::SnapshotsPerYear, seconds);
    }
    fs::rename(part, path);
    std::printf("%s: %.1f MB\n", path.c_str(), static_cast<double>(fs::file_size(path)) / 1e6);
    std::fflush(stdout);
}

// The answer that follows the file's last snapshot, as the site sends it: every item "same", a new update time.
boards::BoardOutcome NextAnswer(int years, std::int64_t update) {
    bench::BoardYear year;
    history::Snapshot snapshot;
    for (int i = 0; i <= years * bench::SnapshotsPerYear; ++i)
        snapshot = year.Next();
    boards::BoardOutcome answer;
    answer.source = boards::RowSource::TodayEndpoint;
    answer.tab = "realtime";
    answer.siteUpdateTime = std::to_string(update);
    answer.rows = snapshot.entries;
    return answer;
}

std::chrono::sys_seconds EndOf(int years) {
    return std::chrono::sys_seconds(std::chrono::seconds(bench::YearStart + years * Year));
}

// The trend of the next answer from the year's last snapshot, as the window's worker works it out.
void Trend(benchmark::State& state, const std::string& yearPath) {
    history::HistoryStore store(yearPath, history::HistoryStore::Mode::ReadOnly);
    const boards::BoardOutcome answer = NextAnswer(1, 5'000'000'000);
    const auto now = EndOf(1);
    int moved = 0;
    for (auto _ : state) {
        boards::BoardOutcome outcome = answer;
        if (!history::ApplyTrend(store, 1, outcome, now)) {
            state.SkipWithError("no trend from the history");
            return;
        }
        moved = 0;
        for (const boards::BoardRow& row : outcome.rows)
            moved += row.trend == boards::Trend::Up || row.trend == boards::Trend::Down;
    }
    state.counters["rows_moved"] = moved;
}

// One refresh's share of the history in the window, whose store stays open: the trend and then recording the
// refresh (`with_trend`), or recording alone, as before (`record_only`). Into a copy of the year.
void Refresh(benchmark::State& state, const std::string& yearPath, bool withTrend) {
    TempFolder folder;
    const std::string path = (folder.path / "history.sqlite3").string();
    fs::copy_file(yearPath, path);
    history::HistoryStore store(path);
    boards::BoardOutcome answer = NextAnswer(1, 0);
    auto now = EndOf(1);
    std::int64_t update = 5'000'000'000;
    for (auto _ : state) {
        now += std::chrono::minutes(10);
        boards::BoardOutcome outcome = answer;
        outcome.siteUpdateTime = std::to_string(++update);
        if (withTrend)
            history::ApplyTrend(store, 1, outcome, now);
        const history::Snapshot snapshot = history::SnapshotOf(1, outcome, now);
        if (!store.Record(snapshot).ok()) {
            state.SkipWithError("recording failed");
            return;
        }
    }
}

// The history's whole share of one `tovalen --print`: a read-only store for the trend, then a store that
// records, both opened anew as in a new process (the file's pages are in the system's cache, as for a
// collector every 10 minutes). Into a copy of `source`, or into a new file when it is empty.
void PrintRecording(benchmark::State& state, const std::string& source, int years) {
    TempFolder folder;
    const std::string path = (folder.path / "history.sqlite3").string();
    if (!source.empty())
        fs::copy_file(source, path);
    const boards::BoardOutcome answer = NextAnswer(years, 0);
    auto now = EndOf(years);
    std::int64_t update = 5'000'000'000;
    {
        // The first recording of a day checks the whole file; that is measured on its own (WholeFileCheck).
        history::HistoryStore first(path);
        boards::BoardOutcome outcome = answer;
        outcome.siteUpdateTime = std::to_string(++update);
        if (!first.Record(history::SnapshotOf(1, outcome, now)).ok()) {
            state.SkipWithError("the first recording failed");
            return;
        }
    }
    for (auto _ : state) {
        now += std::chrono::minutes(10);
        boards::BoardOutcome outcome = answer;
        outcome.siteUpdateTime = std::to_string(++update);
        {
            history::HistoryStore reader(path, history::HistoryStore::Mode::ReadOnly);
            history::ApplyTrend(reader, 1, outcome, now);
        }
        history::HistoryStore store(path);
        if (!store.Record(history::SnapshotOf(1, outcome, now)).ok()) {
            state.SkipWithError("recording failed");
            return;
        }
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

// PRAGMA quick_check over the whole file: what every recording program paid before it wrote, and what the
// first recording of a day pays now.
void WholeFileCheck(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
        const bool ok = sqlite3_step(statement) == SQLITE_ROW &&
                        std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "ok";
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (!ok) {
            state.SkipWithError("the file is damaged");
            return;
        }
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

// A year recorded by the first version of the file, opened for writing by this one: the migration fills the
// keyword keys and looks through every entry for sponsored rows. One run on a fresh copy; the copy is not timed.
void MigrateFirstVersion(benchmark::State& state, const std::string& yearPath) {
    TempFolder folder;
    const std::string path = (folder.path / "history.sqlite3").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        fs::copy_file(yearPath, path);
        // Back to the first version's tables: what the second step added, taken away again.
        const bool downgraded =
            Execute(path, "DROP INDEX keywords_by_key; ALTER TABLE keywords DROP COLUMN key; DROP TABLE checks; "
                          "PRAGMA user_version = 1");
        state.ResumeTiming();
        history::HistoryStore store(path);
        const history::Outcome opened = store.Open();
        if (!downgraded || !opened.ok()) {
            state.SkipWithError(("the migration failed: " + opened.detail).c_str());
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string yearPath = fs::absolute(argc > 1 ? argv[1] : "history-year.sqlite3").string();
    const std::string fivePath = fs::absolute(argc > 2 ? argv[2] : "history-five-years.sqlite3").string();
    Generate(yearPath, 1);
    Generate(fivePath, 5);

    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    benchmark::RegisterBenchmark("Trend/year_file", Trend, yearPath)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("Refresh/year_file/record_only", Refresh, yearPath, false)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("Refresh/year_file/with_trend", Refresh, yearPath, true)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("PrintRecording/empty_file", PrintRecording, std::string(), 0)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("PrintRecording/year_file", PrintRecording, yearPath, 1)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("PrintRecording/five_year_file", PrintRecording, fivePath, 5)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("WholeFileCheck/year_file", WholeFileCheck, yearPath)->Unit(kMillisecond);
    benchmark::RegisterBenchmark("WholeFileCheck/five_year_file", WholeFileCheck, fivePath)->Unit(kMillisecond);
    benchmark::RegisterBenchmark("MigrateFirstVersion/year_file", MigrateFirstVersion, yearPath)
        ->Unit(kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
