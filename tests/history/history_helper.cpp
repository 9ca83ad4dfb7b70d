// A second program on the history file, for tests that need another process: one that records snapshots, one
// that holds the write lock until it is ended, and one that records under a file-size limit, as on a full disk.
//
//     history_helper record PATH BOARD COUNT FIRST_UPDATE   exit 0 when every snapshot was recorded
//     history_helper hold-lock PATH READY_FILE              takes the write lock, creates READY_FILE, waits
//     history_helper fill PATH LIMIT_BYTES                  exit 0 when the big snapshot failed cleanly

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include "history/history_store.h"

namespace {

using namespace tovalen::history;
using tovalen::boards::Mark;
using tovalen::boards::Trend;

Snapshot Numbered(int board, std::int64_t update, int rows, std::string_view prefix) {
    Snapshot snapshot;
    snapshot.boardId = board;
    snapshot.tab = "realtime";
    snapshot.source = Source::TodaySite;
    snapshot.fetchedAt = std::chrono::sys_seconds(std::chrono::seconds(update));
    snapshot.siteUpdateTime = update;
    for (int rank = 1; rank <= rows; ++rank)
        snapshot.entries.push_back({std::to_string(rank), std::string(prefix) + std::to_string(rank), Mark::None,
                                    std::to_string(1000 - rank), Trend::Same});
    return snapshot;
}

int Record(const char* path, int board, int count, std::int64_t firstUpdate) {
    HistoryStore store(path);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const Outcome outcome = store.Record(Numbered(board, firstUpdate + i, 51, "关键词"));
        if (!outcome.ok()) {
            std::fprintf(stderr, "snapshot %d: %s (%s)\n", i, outcome.message.c_str(), outcome.detail.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int HoldLock(const char* path, const char* readyFile) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "hold-lock: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::ofstream(readyFile) << "locked\n";
    // Held until the test ends this process.
    for (;;)
        pause();
}

int Fill(const char* path, long long limit) {
    // A write beyond the limit fails with EFBIG instead of ending the process, as a full disk fails with ENOSPC.
    signal(SIGXFSZ, SIG_IGN);
    HistoryStore store(path);
    if (!store.Open().ok())
        return 3;
    const rlimit fileSize{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        return 4;
    const Outcome outcome = store.Record(Numbered(1, 2'000'000'000, 20000, std::string(200, 'x')));
    std::fprintf(stderr, "fill: %s (%s)\n", outcome.message.c_str(), outcome.detail.c_str());
    return outcome.status == Status::Failed ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "record" && argc == 6)
        return Record(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoll(argv[5]));
    if (command == "hold-lock" && argc == 4)
        return HoldLock(argv[2], argv[3]);
    if (command == "fill" && argc == 4)
        return Fill(argv[2], std::atoll(argv[3]));
    std::fprintf(stderr, "usage: history_helper record|hold-lock|fill ...\n");
    return 64;
}
