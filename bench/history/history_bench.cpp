// Recording one 51-row snapshot, and one keyword's history and a month's pruning on a generated year of
// 10-minute snapshots of the real-time board. The year file is made on the first run through HistoryStore::Record, as a
// collector would make it, and kept for later runs and for history_side_by_side.sh.
//
//     history_bench [benchmark flags] [YEAR_FILE]     (default: history-year.sqlite3 in the current folder)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "cli/history_writers.h"
#include "history/history_store.h"
#include "history_year.h"

namespace {

namespace fs = std::filesystem;
using namespace tovalen;

// Keywords by how many snapshots hold them: the median one and the one held longest.
constexpr const char* KeywordsByCountSql =
    "SELECT k.text, c.n FROM keywords AS k "
    "JOIN (SELECT keyword_id, count(*) AS n FROM entries GROUP BY keyword_id) AS c ON c.keyword_id = k.id "
    "ORDER BY c.n, k.id";

struct YearFacts {
    std::string typical;
    long long typicalCount = 0;
    std::string longest;
    long long longestCount = 0;
};

std::uintmax_t StoredSize(const std::string& path) {
    std::error_code noLog;
    const std::uintmax_t log = fs::file_size(path + "-wal", noLog);
    return fs::file_size(path) + (noLog ? 0 : log);
}

void Generate(const std::string& path) {
    const std::string part = path + ".part";
    fs::remove(part);
    {
        history::HistoryStore store(part);
        bench::BoardYear year;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < bench::SnapshotsPerYear; ++i) {
            const history::Outcome outcome = store.Record(year.Next());
            if (!outcome.ok()) {
                std::fprintf(stderr, "snapshot %d: %s (%s)\n", i, outcome.message.c_str(), outcome.detail.c_str());
                std::exit(1);
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("generated %d snapshots in %.1f s (%.0f us per snapshot, checkpoints included)\n",
                    bench::SnapshotsPerYear, seconds, seconds * 1e6 / bench::SnapshotsPerYear);
    }
    // Closing the last connection folded the log into the file.
    fs::rename(part, path);
}

std::vector<std::vector<std::string>> Query(const std::string& path, const char* sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                std::vector<std::string>& row = rows.emplace_back();
                for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                    row.emplace_back(text != nullptr ? text : "");
                }
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

YearFacts Describe(const std::string& path) {
    std::printf("year file %s: %.1f MB (%.1f MB with the log)\n", path.c_str(), fs::file_size(path) / 1e6,
                StoredSize(path) / 1e6);
    for (const auto& row : Query(path, "SELECT (SELECT count(*) FROM snapshots), (SELECT count(*) FROM keywords), "
                                       "(SELECT count(*) FROM entries)"))
        std::printf("snapshots %s, keywords %s, entries %s\n", row[0].c_str(), row[1].c_str(), row[2].c_str());
    const auto tables = Query(path, "SELECT name, sum(pgsize), round(100.0 * sum(pgsize - unused) / sum(pgsize), 1) "
                                    "FROM dbstat GROUP BY name ORDER BY 2 DESC");
    for (const auto& row : tables)
        std::printf("  %-28s %8.2f MB, pages %s%% full\n", row[0].c_str(), std::stod(row[1]) / 1e6, row[2].c_str());
    const auto counts = Query(path, KeywordsByCountSql);
    YearFacts facts;
    if (!counts.empty()) {
        const auto& median = counts[counts.size() / 2];
        facts.typical = median[0];
        facts.typicalCount = std::stoll(median[1]);
        facts.longest = counts.back()[0];
        facts.longestCount = std::stoll(counts.back()[1]);
    }
    std::printf("typical keyword: %lld snapshots; longest held: %lld snapshots\n", facts.typicalCount,
                facts.longestCount);
    std::fflush(stdout);
    return facts;
}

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

// Records one snapshot per iteration, each a refresh later than the one before, into an empty file or into
// a copy of the year.
void RecordSnapshot(benchmark::State& state, const std::string& yearPath) {
    TempFolder folder;
    const std::string path = (folder.path / "history.sqlite3").string();
    if (!yearPath.empty())
        fs::copy_file(yearPath, path);
    // Another seed: mostly keywords the year file does not have yet, as on a new day.
    bench::BoardYear year(11);
    std::vector<history::Snapshot> snapshots;
    for (int i = 0; i < 3000; ++i)
        snapshots.push_back(year.Next());
    // Every recorded snapshot gets an update time of its own, so none is skipped as unchanged.
    std::int64_t update = 4'000'000'000;
    history::HistoryStore store(path);
    if (!store.Open().ok()) {
        state.SkipWithError("the store did not open");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        history::Snapshot& snapshot = snapshots[next];
        snapshot.siteUpdateTime = ++update;
        const history::Outcome outcome = store.Record(snapshot);
        if (!outcome.ok()) {
            state.SkipWithError(outcome.detail.c_str());
            return;
        }
        next = (next + 1) % snapshots.size();
    }
    state.counters["file_MB"] = StoredSize(path) / 1e6;
}

void KeywordHistory(benchmark::State& state, history::HistoryStore* store, const std::string& keyword) {
    std::size_t points = 0;
    for (auto _ : state) {
        const history::HistoryResult result = store->KeywordHistory(keyword);
        points = result.points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}

void KeywordSummary(benchmark::State& state, history::HistoryStore* store, const std::string& keyword) {
    for (auto _ : state)
        benchmark::DoNotOptimize(store->KeywordSummary(keyword).summary.snapshots);
}

// What the command line does for one keyword after the process has started: open the file read-only, check
// it, query, format the lines.
void HistoryCommand(benchmark::State& state, const std::string& path, const std::string& keyword) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        history::HistoryStore store(path, history::HistoryStore::Mode::ReadOnly);
        const history::HistoryResult result = store.KeywordHistory(keyword);
        const std::string text = cli::HistoryAsTsv(result.points);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// What `--prune-history 335` does at the end of the year: remove its first month, then compact the file. One
// run on a fresh copy of the year file; the copy is not timed.
void PruneMonth(benchmark::State& state, const std::string& yearPath) {
    TempFolder folder;
    const std::string path = (folder.path / "history.sqlite3").string();
    const auto endOfYear = std::chrono::system_clock::time_point(
        std::chrono::seconds(bench::YearStart + std::int64_t{bench::SnapshotsPerYear} * 600));
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        fs::copy_file(yearPath, path);
        history::HistoryStore store(path);
        const bool opened = store.Open().ok();
        state.ResumeTiming();
        const history::PruneResult result = store.Prune(335, endOfYear);
        if (!opened || !result.outcome.ok() || !result.compacted) {
            state.SkipWithError("the prune failed");
            return;
        }
        removed = result.snapshotsRemoved;
    }
    state.counters["removed"] = removed;
    state.counters["file_MB"] = StoredSize(path) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string yearPath = fs::absolute(argc > 1 ? argv[1] : "history-year.sqlite3").string();
    if (!fs::exists(yearPath))
        Generate(yearPath);
    const YearFacts facts = Describe(yearPath);

    history::HistoryStore reader(yearPath, history::HistoryStore::Mode::ReadOnly);
    benchmark::RegisterBenchmark("RecordSnapshot/empty_file", RecordSnapshot, std::string())
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RecordSnapshot/year_file", RecordSnapshot, yearPath)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("KeywordHistory/typical", KeywordHistory, &reader, facts.typical)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("KeywordHistory/longest", KeywordHistory, &reader, facts.longest)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("KeywordSummary/typical", KeywordSummary, &reader, facts.typical)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("HistoryCommand/typical", HistoryCommand, yearPath, facts.typical)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("HistoryCommand/longest", HistoryCommand, yearPath, facts.longest)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PruneMonth/year_file", PruneMonth, yearPath)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
