#pragma once
// The board history: every refresh that yields rows kept as a snapshot in one SQLite file, and the
// questions asked of it (a keyword's places over time, its first and last day, its best rank).

#include <chrono>
#include <cstdint>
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

/// The board's snapshot that a new one is compared with, and where its keywords stood there.
struct EarlierRanksResult {
    Outcome outcome;
    /// The snapshot compared with: empty when the board has none that qualifies.
    std::optional<std::chrono::sys_seconds> fetchedAt;
    /// One per entry of the snapshot asked about, in its order: the entry's rank among the ranked rows of the
    /// earlier snapshot (keywords compared as KeywordKey does); empty when it was not ranked there.
    std::vector<std::optional<int>> ranks;
};

struct PruneResult {
    Outcome outcome;
    int snapshotsRemoved = 0;
    /// VACUUM ran; false when another program kept the file busy (the snapshots are removed all the same).
    bool compacted = false;
};

/// The history file. ReadWrite creates the file and its folder when missing, checks an existing file
/// read-only before it opens it for writing (that it is a history of this program, tables and all, and once
/// a day that the whole file is sound), turns WAL on and runs the migrations; ReadOnly never creates or
/// changes anything, and a missing file is simply an empty history. Every call is safe on any thread (one
/// call at a time) and never throws; a busy file is opened again on the next call, an unavailable one is left
/// alone until another file takes its place. A file deleted or replaced while the store is open is let go:
/// the next call opens (or creates) the file that is at the path then.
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
    /// same rank is kept once; on today's site, a row without a rank of its own whose place is another row's
    /// rank (a sponsored entry) is not kept.
    Outcome Record(const Snapshot& snapshot);

    /// Where the entries of `snapshot`, which is about to be recorded, stood in the board's latest snapshot
    /// of another site update time. Nothing is found when that snapshot was fetched before `notBefore`, or
    /// when `snapshot` has no site update time (the old site's pages give none).
    EarlierRanksResult EarlierRanks(const Snapshot& snapshot, std::chrono::sys_seconds notBefore);

    /// Every snapshot that holds `keyword` (compared as KeywordKey does), on `boardId` or on every board,
    /// oldest first.
    HistoryResult KeywordHistory(std::string_view keyword, std::optional<int> boardId = std::nullopt);
    /// First and last time seen, best rank and the number of snapshots of `keyword`.
    SummaryResult KeywordSummary(std::string_view keyword, std::optional<int> boardId = std::nullopt);

    /// Removes the snapshots fetched more than `days` days before `now` and keywords no snapshot holds any
    /// more, in one transaction, then compacts the file. A missing file stays missing; negative days fail.
    PruneResult Prune(int days, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    /// How long a whole-file check stands: a file checked less than this long ago is not checked again.
    static constexpr std::chrono::hours CheckInterval{24};

private:
    struct Session;
    enum class Action { Open, Record, Query, Prune };
    /// Which file the path named when it was opened (or found unusable).
    struct FileIdentity {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };
    static FileIdentity IdentityOf(const std::string& path);

    Outcome OpenLocked();
    void LetGoOfAReplacedFile();
    Outcome Unavailable(std::string message, std::string detail);
    Outcome Fail(const std::exception& error, Action action);

    std::mutex m_mutex;
    std::string m_path;
    Mode m_mode;
    std::chrono::milliseconds m_busyTimeout;
    std::unique_ptr<Session> m_session;
    std::optional<Outcome> m_unavailable;
    FileIdentity m_identity;
    FileIdentity m_logIdentity; ///< the write-ahead log of the file opened for writing
};

/// The SQL that KeywordHistory runs, with the parameters :keyword (the keyword's KeywordKey) and :board (NULL
/// for every board); the sqlite3 shell can run the same text.
std::string_view KeywordHistorySql();

} // namespace tovalen::history
