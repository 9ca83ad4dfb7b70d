#pragma once
// The board history: every refresh that yields rows kept as a snapshot in one SQLite file, and the
// questions asked of it (a keyword's places over time, its first and last day, its best rank).

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/snapshot.h"

namespace tovalen::history {

/// How a call on the store ended.
enum class Status {
    Ok,          ///< done: recorded, looked up, pruned
    Unchanged,   ///< Record: the snapshot equals the board's previous one, or has no rows; nothing stored
    Busy,        ///< another program held the file past the busy time-out; nothing changed
    Unavailable, ///< the file is unreadable, corrupt, someone else's or of a later version; left as it is
    Failed,      ///< the transaction failed (full disk, I/O error) and was rolled back; nothing changed
};

struct Outcome {
    Status status = Status::Ok;
    /// One short UTF-8 line for the user (a status bar, stderr); empty for Ok and Unchanged.
    std::string message;
    /// SQLite's own words, for a log; may be empty.
    std::string detail;

    bool ok() const { return status == Status::Ok; }
};

struct HistoryResult {
    Outcome outcome;
    std::vector<HistoryPoint> points; ///< oldest first
};

struct SummaryResult {
    Outcome outcome;
    HistorySummary summary; ///< snapshots == 0 when the keyword has no history
};

struct PruneResult {
    Outcome outcome;
    int snapshotsRemoved = 0;
    /// VACUUM ran; false when another program kept the file busy (the snapshots are removed all the same).
    bool compacted = false;
};

/// The history file. ReadWrite creates the file and its folder when missing, checks an existing file
/// read-only before it opens it for writing, turns WAL on and runs the migrations; ReadOnly never creates
/// or changes anything, and a missing file is simply an empty history. Every call is safe on any thread
/// (one call at a time) and never throws; a busy file is opened again on the next call, an unavailable one
/// is left alone for the life of the object.
class HistoryStore {
public:
    enum class Mode { ReadOnly, ReadWrite };

    /// How long a call waits for another program's lock before it gives up with Status::Busy.
    static constexpr std::chrono::milliseconds DefaultBusyTimeout{2000};

    explicit HistoryStore(std::string path, Mode mode = Mode::ReadWrite,
                          std::chrono::milliseconds busyTimeout = DefaultBusyTimeout);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::string& path() const { return m_path; }
    /// The result of opening (or of the last attempt): Ok, Busy or Unavailable.
    Outcome Open();

    /// Stores `snapshot` in one transaction, unless it equals the board's previous snapshot: the same site
    /// update time when the snapshot has one, else the same rows. A keyword that appears twice with the
    /// same rank is kept once.
    Outcome Record(const Snapshot& snapshot);

    /// Every snapshot that holds `keyword` (exact UTF-8 text), on `boardId` or on every board, oldest first.
    HistoryResult KeywordHistory(std::string_view keyword, std::optional<int> boardId = std::nullopt);
    /// First and last time seen, best rank and the number of snapshots of `keyword`.
    SummaryResult KeywordSummary(std::string_view keyword, std::optional<int> boardId = std::nullopt);

    /// Removes the snapshots fetched more than `days` days before `now` and keywords no snapshot holds any
    /// more, in one transaction, then compacts the file. A missing file stays missing; negative days fail.
    PruneResult Prune(int days, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

private:
    struct Session;
    enum class Action { Open, Record, Query, Prune };

    Outcome OpenLocked();
    Outcome Unavailable(std::string message, std::string detail);
    Outcome Fail(const std::exception& error, Action action);

    std::mutex m_mutex;
    std::string m_path;
    Mode m_mode;
    std::chrono::milliseconds m_busyTimeout;
    std::unique_ptr<Session> m_session;
    std::optional<Outcome> m_unavailable;
};

/// The SQL that KeywordHistory runs, with the parameters :keyword and :board (NULL for every board); the
/// sqlite3 shell can run the same text.
std::string_view KeywordHistorySql();

} // namespace tovalen::history
