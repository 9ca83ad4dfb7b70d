#include "history/history_store.h"

#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include <sqlite3.h>
#include <sys/stat.h>

#include "history/history_path.h"
#include "history/schema.h"
#include "history/sqlite_handle.h"
#include "text/keyword_key.h"

namespace tovalen::history {

namespace fs = std::filesystem;

namespace {

// A keyword's every form is found by its key: the text itself where it is its own key, the key column where
// it is not. The last two columns tell where the line breaks: the snapshot and the board's snapshot before it.
constexpr std::string_view HistorySql = R"sql(SELECT s.fetched_at, s.board, e.rank, e.mark, e.search_index, e.trend,
       s.id, (SELECT max(p.id) FROM snapshots AS p WHERE p.board = s.board AND p.id < s.id)
FROM keywords AS k
JOIN entries AS e ON e.keyword_id = k.id
JOIN snapshots AS s ON s.id = e.snapshot_id
WHERE (k.text = :keyword OR k.key = :keyword) AND (:board IS NULL OR s.board = :board)
ORDER BY s.fetched_at, s.id, e.rank)sql";

constexpr std::string_view SummarySql = R"sql(SELECT count(DISTINCT s.id), min(s.fetched_at), max(s.fetched_at),
       min(e.rank) FILTER (WHERE e.rank > 0), max(e.rank = 0)
FROM keywords AS k
JOIN entries AS e ON e.keyword_id = k.id
JOIN snapshots AS s ON s.id = e.snapshot_id
WHERE (k.text = :keyword OR k.key = :keyword) AND (:board IS NULL OR s.board = :board))sql";

// The board's snapshots, latest first, for finding the one a new snapshot is compared with.
constexpr std::string_view BoardSnapshotsSql =
    "SELECT id, site_updated_at, fetched_at FROM snapshots WHERE board = ?1 ORDER BY id DESC";

// Where a keyword (by its key) stood among the ranked rows of one snapshot.
constexpr std::string_view RankInSnapshotSql = R"sql(SELECT min(e.rank)
FROM keywords AS k JOIN entries AS e ON e.keyword_id = k.id
WHERE (k.text = ?1 OR k.key = ?1) AND e.snapshot_id = ?2 AND e.rank > 0)sql";

constexpr std::string_view BusyRecordMessage = "历史记录库正被其他程序占用，本次刷新未记入历史。";
constexpr std::string_view BusyMessage = "历史记录库正被其他程序占用，请稍后再试。";

template <typename Enum> Enum ToEnum(std::int64_t value) {
    return static_cast<Enum>(value);
}

HistoryPoint ReadPoint(const sqlite::Statement& row) {
    HistoryPoint point;
    point.fetchedAt = std::chrono::sys_seconds(std::chrono::seconds(row.Integer(0)));
    point.boardId = static_cast<int>(row.Integer(1));
    point.rank = static_cast<int>(row.Integer(2));
    point.mark = ToEnum<boards::Mark>(row.Integer(3));
    point.searchIndex = row.OptionalInteger(4);
    point.trend = ToEnum<boards::Trend>(row.Integer(5));
    return point;
}

// A row as the file stores it.
struct StoredRow {
    int rank = 0; ///< 0 for the pinned item
    std::string_view keyword;
    boards::Mark mark = boards::Mark::None;
    std::optional<std::int64_t> searchIndex;
    boards::Trend trend = boards::Trend::None;
    bool rankOfItsOwn = true; ///< false when the rank is the row's place
};

// The rows as the file stores them: a rank that is not a number becomes the row's place among the ranked rows,
// an index that is not a number is left out. A keyword can only be stored once per rank in a snapshot; an exact
// repeat of a row adds nothing. On today's site every item has a rank of its own, so a row that took its place
// as its rank while another row has that rank is a sponsored entry, which takes no place: it is left out.
std::vector<StoredRow> StoredRows(const Snapshot& snapshot) {
    std::vector<StoredRow> stored;
    stored.reserve(snapshot.entries.size());
    std::set<std::pair<std::string_view, int>> seen;
    int place = 0;
    for (const boards::BoardRow& row : snapshot.entries) {
        StoredRow entry;
        if (!row.pinned) {
            ++place;
            const std::optional<int> rank = ParseRank(row.rank);
            entry.rank = rank.value_or(place);
            entry.rankOfItsOwn = rank.has_value();
        }
        entry.keyword = row.keyword;
        entry.mark = row.mark;
        entry.searchIndex = ParseSearchIndex(row.index);
        entry.trend = row.trend;
        if (seen.emplace(entry.keyword, entry.rank).second)
            stored.push_back(entry);
    }
    if (snapshot.source == Source::TodaySite) {
        std::set<int> ownRanks;
        for (const StoredRow& row : stored)
            if (row.rank > 0 && row.rankOfItsOwn)
                ownRanks.insert(row.rank);
        std::erase_if(stored, [&](const StoredRow& row) { return !row.rankOfItsOwn && ownRanks.contains(row.rank); });
    }
    return stored;
}

void BindKeywordAndBoard(sqlite::Statement& statement, std::string_view keyword, std::optional<int> boardId) {
    statement.Reset();
    statement.Bind(statement.ParameterIndex(":keyword"), keyword);
    if (boardId)
        statement.Bind(statement.ParameterIndex(":board"), static_cast<std::int64_t>(*boardId));
    else
        statement.BindNull(statement.ParameterIndex(":board"));
}

// Switches the file to WAL and returns the journal mode it ends in. Switching a new file needs it to itself,
// and SQLite answers busy at once, without its busy handler, while another program has the file open (two
// programs opening a new file at once): so this waits here, up to the busy time-out. A file already in WAL
// mode never waits.
std::string EnableWal(sqlite::Connection& db, std::chrono::milliseconds busyTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + busyTimeout;
    for (;;) {
        try {
            sqlite::Statement journal = db.Prepare("PRAGMA journal_mode = WAL");
            return journal.Step() ? journal.Text(0) : std::string();
        } catch (const sqlite::Error& error) {
            if (error.primary() != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Removes the write-ahead log and shared-memory file that a deleted history left behind: SQLite would read
// the log into a new file of the same name as if it were that file's own.
void RemoveLeftoverLog(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : {"-wal", "-shm"})
        fs::remove(path + suffix, ignored);
}

std::int64_t UnixSeconds(std::chrono::system_clock::time_point time) {
    return std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
}

} // namespace

std::string_view KeywordHistorySql() {
    return HistorySql;
}

// The open connection with the statements every call reuses.
struct HistoryStore::Session {
    explicit Session(sqlite::Connection opened)
        : db(std::move(opened)) {}

    // Prepared on first use: a command that asks one question prepares one statement.
    sqlite::Statement& Query(sqlite::Statement& statement, std::string_view sql) {
        if (!statement)
            statement = db.Prepare(sql);
        return statement;
    }

    void PrepareWriting() {
        previousSnapshot = db.Prepare(
            "SELECT id, site_updated_at, row_count FROM snapshots WHERE board = ?1 ORDER BY id DESC LIMIT 1");
        findKeyword = db.Prepare("SELECT id FROM keywords WHERE text = ?1");
        insertKeyword = db.Prepare("INSERT INTO keywords (text, key) VALUES (?1, ?2)");
        findEntry = db.Prepare("SELECT mark, search_index, trend FROM entries "
                               "WHERE keyword_id = ?1 AND snapshot_id = ?2 AND rank = ?3");
        insertSnapshot = db.Prepare("INSERT INTO snapshots (board, tab, source, fetched_at, site_updated_at, "
                                    "row_count) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insertEntry = db.Prepare("INSERT INTO entries (keyword_id, snapshot_id, rank, mark, search_index, trend) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    }

    std::optional<std::int64_t> KeywordId(std::string_view keyword) {
        findKeyword.Reset();
        findKeyword.Bind(1, keyword);
        std::optional<std::int64_t> id;
        if (findKeyword.Step())
            id = findKeyword.Integer(0);
        findKeyword.Reset();
        return id;
    }

    std::int64_t AddKeyword(std::string_view keyword) {
        if (const auto id = KeywordId(keyword))
            return *id;
        insertKeyword.Reset();
        insertKeyword.Bind(1, keyword);
        if (const std::string key = text::KeywordKey(keyword); key != keyword)
            insertKeyword.Bind(2, key);
        else
            insertKeyword.BindNull(2);
        insertKeyword.Step();
        return db.LastInsertRowid();
    }

    // True when the rows stored under `snapshotId` (`rowCount` of them) are exactly `rows`.
    bool SameRows(std::int64_t snapshotId, std::int64_t rowCount, const std::vector<StoredRow>& rows) {
        if (rowCount != static_cast<std::int64_t>(rows.size()))
            return false;
        for (const StoredRow& row : rows) {
            const auto keywordId = KeywordId(row.keyword);
            if (!keywordId)
                return false;
            findEntry.Reset();
            findEntry.Bind(1, *keywordId);
            findEntry.Bind(2, snapshotId);
            findEntry.Bind(3, static_cast<std::int64_t>(row.rank));
            const bool same = findEntry.Step() && ToEnum<boards::Mark>(findEntry.Integer(0)) == row.mark &&
                              findEntry.OptionalInteger(1) == row.searchIndex &&
                              ToEnum<boards::Trend>(findEntry.Integer(2)) == row.trend;
            findEntry.Reset();
            if (!same)
                return false;
        }
        return true;
    }

    sqlite::Connection db;
    sqlite::Statement history;
    sqlite::Statement summary;
    sqlite::Statement boardSnapshots;
    sqlite::Statement rankInSnapshot;
    sqlite::Statement previousSnapshot;
    sqlite::Statement findKeyword;
    sqlite::Statement insertKeyword;
    sqlite::Statement findEntry;
    sqlite::Statement insertSnapshot;
    sqlite::Statement insertEntry;
};

HistoryStore::HistoryStore(std::string path, Mode mode, std::chrono::milliseconds busyTimeout)
    : m_path(std::move(path))
    , m_mode(mode)
    , m_busyTimeout(busyTimeout) {}

HistoryStore::~HistoryStore() = default;

Outcome HistoryStore::Open() {
    std::lock_guard lock(m_mutex);
    LetGoOfAReplacedFile();
    return OpenLocked();
}

HistoryStore::FileIdentity HistoryStore::IdentityOf(const std::string& path) {
    struct stat file {};
    if (path.empty() || stat(path.c_str(), &file) != 0)
        return {};
    return {true, static_cast<std::uint64_t>(file.st_dev), static_cast<std::uint64_t>(file.st_ino)};
}

void HistoryStore::LetGoOfAReplacedFile() {
    if (!m_session && !m_unavailable)
        return;
    if (IdentityOf(m_path) == m_identity)
        return;
    // The file was deleted or another took its place: what was found about the old one says nothing of the
    // new, and a connection to a deleted file would write where nobody reads. SQLite closes a connection to a
    // moved file without touching its log, which still bears the path's name: left there, it would be read into
    // whatever file has the path next. So the log goes too, if it is still the one this store wrote.
    const bool wrote = m_session && m_mode == Mode::ReadWrite;
    m_session.reset();
    m_unavailable.reset();
    if (wrote && m_logIdentity.exists && IdentityOf(m_path + "-wal") == m_logIdentity)
        RemoveLeftoverLog(m_path);
}

Outcome HistoryStore::Unavailable(std::string message, std::string detail) {
    m_session.reset();
    m_identity = IdentityOf(m_path);
    m_unavailable = Outcome{Status::Unavailable, std::move(message), std::move(detail)};
    return *m_unavailable;
}

Outcome HistoryStore::OpenLocked() {
    if (m_session)
        return {};
    if (m_unavailable)
        return *m_unavailable;
    if (m_path.empty())
        return Unavailable("历史记录不可用：找不到主文件夹。", "no history path");

    std::error_code error;
    const fs::file_status status = fs::status(m_path, error);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status))
        return Unavailable("历史记录不可用：" + m_path + " 不是文件。", "not a regular file");
    const bool empty = !exists || fs::file_size(m_path, error) == 0;
    // Reading a history that was never written finds nothing; the file is not created for that.
    if (empty && m_mode == Mode::ReadOnly)
        return {};

    const int timeout = static_cast<int>(m_busyTimeout.count());
    const std::int64_t now = UnixSeconds(std::chrono::system_clock::now());
    // Set when this opening checked the whole file (or made it) and the time of that check is to be kept.
    bool checked = empty;
    try {
        // An existing file is first opened read-only and looked at: a file that is not a database, is
        // damaged, belongs to another program, has tables of its own or comes from a later version is never
        // opened for writing, so nothing here can change it.
        if (!empty) {
            sqlite::Connection check(m_path, SQLITE_OPEN_READONLY);
            check.SetBusyTimeout(timeout);
            const std::int64_t objects = check.QueryInteger("SELECT count(*) FROM sqlite_schema");
            const std::int64_t application = check.QueryInteger("PRAGMA application_id");
            const std::int64_t version = check.QueryInteger("PRAGMA user_version");
            const bool fresh = application == 0 && objects == 0 && version == 0;
            if (application != HistoryApplicationId && !fresh)
                return Unavailable("历史记录不可用：" + m_path + " 不是本程序的历史记录，已原样保留。",
                                   "foreign database");
            const auto latest = static_cast<std::int64_t>(SchemaSteps().size());
            if (version > latest)
                return Unavailable("历史记录不可用：文件来自更新版本的程序，已原样保留。", "newer user_version");
            if (!HasSchemaOf(check, version))
                return Unavailable("历史记录不可用：" + m_path + " 不是本程序的历史记录，已原样保留。",
                                   "tables of another layout");
            if (m_mode == Mode::ReadOnly && fresh)
                return {};
            // A reader of the latest layout reads only. An earlier version's history, its tables checked above,
            // is brought up to date first, as its next recording would: reading a history after an upgrade
            // must not wait for the next refresh.
            if (m_mode == Mode::ReadOnly && version == latest) {
                m_identity = IdentityOf(m_path);
                m_session = std::make_unique<Session>(std::move(check));
                return {};
            }
            // Before writing, the whole file is checked, at most once a day: a damaged page found later would
            // make a transaction fail, but one found now keeps the file from being written at all. Checking
            // on every opening would make each recording cost as much as reading the whole file.
            std::optional<std::int64_t> checkedAt;
            if (version >= 2) {
                sqlite::Statement last = check.Prepare("SELECT checked_at FROM checks WHERE id = 1");
                if (last.Step())
                    checkedAt = last.Integer(0);
            }
            const std::int64_t interval = std::chrono::seconds(CheckInterval).count();
            // A time in the future means a clock that was wrong then or is now: check.
            checked = !checkedAt || *checkedAt > now || now - *checkedAt >= interval;
            if (checked) {
                sqlite::Statement quickCheck = check.Prepare("PRAGMA quick_check");
                if (!quickCheck.Step() || quickCheck.Text(0) != "ok")
                    return Unavailable("历史记录不可用：文件已损坏，已原样保留。",
                                       "quick_check: " + quickCheck.Text(0));
            }
        }

        if (!CreateParentFolders(m_path))
            return Unavailable("历史记录不可用：无法创建文件夹 " + fs::path(m_path).parent_path().string() + "。",
                               "mkdir failed");
        if (!exists)
            RemoveLeftoverLog(m_path);
        sqlite::Connection db(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db.SetBusyTimeout(timeout);
        db.Execute("PRAGMA foreign_keys = ON");
        // WAL lets the window read while a collector writes. With it, synchronous=NORMAL keeps the file
        // consistent through any crash; only the last snapshots before a power cut can be lost.
        if (const std::string mode = EnableWal(db, m_busyTimeout); mode != "wal")
            return Unavailable("历史记录不可用：无法启用预写日志。", "journal_mode: " + mode);
        db.Execute("PRAGMA synchronous = NORMAL");
        AddSchemaFunctions(db);
        if (RunMigrations(db, SchemaSteps()) == MigrationResult::Newer)
            return Unavailable("历史记录不可用：文件来自更新版本的程序，已原样保留。", "newer user_version");
        if (checked) {
            // Not worth failing the opening for: without it, the next one checks again.
            sqlite::Statement stamp = db.Prepare("INSERT INTO checks (id, checked_at) VALUES (1, ?1) "
                                                 "ON CONFLICT (id) DO UPDATE SET checked_at = excluded.checked_at");
            stamp.Bind(1, now);
            try {
                stamp.Step();
            } catch (const sqlite::Error&) {
            }
        }
        auto session = std::make_unique<Session>(std::move(db));
        session->PrepareWriting();
        m_identity = IdentityOf(m_path);
        m_logIdentity = IdentityOf(m_path + "-wal");
        m_session = std::move(session);
        return {};
    } catch (const std::exception& failure) {
        return Fail(failure, Action::Open);
    }
}

Outcome HistoryStore::Fail(const std::exception& failure, Action action) {
    const auto* error = dynamic_cast<const sqlite::Error*>(&failure);
    const int code = error != nullptr ? error->primary() : SQLITE_ERROR;
    std::string detail = failure.what();
    if (error != nullptr)
        detail += " (" + std::to_string(error->code()) + ")";
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Not kept: the next call tries again.
        return {Status::Busy, std::string(action == Action::Record ? BusyRecordMessage : BusyMessage),
                std::move(detail)};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Unavailable("历史记录不可用：文件已损坏，已原样保留。", std::move(detail));
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
        return Unavailable("历史记录不可用：无法" + std::string(action == Action::Query ? "读取" : "写入") + "文件 " +
                               m_path + "。",
                           std::move(detail));
    default:
        break;
    }
    if (action == Action::Open)
        return Unavailable("历史记录不可用：无法打开文件 " + m_path + "。", std::move(detail));
    if (action == Action::Query)
        return {Status::Failed, "历史记录查询失败。", std::move(detail)};
    if (action == Action::Prune)
        return {Status::Failed, code == SQLITE_FULL ? "磁盘已满，历史记录未清理。" : "清理历史记录失败，未作改动。",
                std::move(detail)};
    return {Status::Failed, code == SQLITE_FULL ? "磁盘已满，历史记录未保存。" : "写入历史记录失败，未作改动。",
            std::move(detail)};
}

Outcome HistoryStore::Record(const Snapshot& snapshot) {
    std::lock_guard lock(m_mutex);
    LetGoOfAReplacedFile();
    if (Outcome opened = OpenLocked(); !opened.ok()) {
        // Held up while opening, the snapshot is skipped all the same.
        if (opened.status == Status::Busy)
            opened.message = BusyRecordMessage;
        return opened;
    }
    if (m_mode == Mode::ReadOnly)
        return {Status::Failed, "历史记录以只读方式打开，未记录。", "read-only store"};

    const std::vector<StoredRow> rows = StoredRows(snapshot);
    if (rows.empty())
        return {Status::Unchanged, {}, "no rows"};

    Session& s = *m_session;
    try {
        sqlite::Transaction transaction(s.db);
        s.previousSnapshot.Reset();
        s.previousSnapshot.Bind(1, static_cast<std::int64_t>(snapshot.boardId));
        if (s.previousSnapshot.Step()) {
            const std::int64_t previousId = s.previousSnapshot.Integer(0);
            const std::optional<std::int64_t> previousUpdate = s.previousSnapshot.OptionalInteger(1);
            const std::int64_t previousCount = s.previousSnapshot.Integer(2);
            s.previousSnapshot.Reset();
            // The site's update time decides when it gives one; the old site's pages give none, so their rows do.
            const bool same = snapshot.siteUpdateTime ? previousUpdate == snapshot.siteUpdateTime
                                                      : !previousUpdate && s.SameRows(previousId, previousCount, rows);
            if (same)
                return {Status::Unchanged, {}, "same as the board's previous snapshot"};
        }
        s.previousSnapshot.Reset();

        s.insertSnapshot.Reset();
        s.insertSnapshot.Bind(1, static_cast<std::int64_t>(snapshot.boardId));
        s.insertSnapshot.Bind(2, snapshot.tab);
        s.insertSnapshot.Bind(3, static_cast<std::int64_t>(snapshot.source));
        s.insertSnapshot.Bind(4, static_cast<std::int64_t>(snapshot.fetchedAt.time_since_epoch().count()));
        s.insertSnapshot.Bind(5, snapshot.siteUpdateTime);
        s.insertSnapshot.Bind(6, static_cast<std::int64_t>(rows.size()));
        s.insertSnapshot.Step();
        const std::int64_t snapshotId = s.db.LastInsertRowid();

        for (const StoredRow& row : rows) {
            s.insertEntry.Reset();
            s.insertEntry.Bind(1, s.AddKeyword(row.keyword));
            s.insertEntry.Bind(2, snapshotId);
            s.insertEntry.Bind(3, static_cast<std::int64_t>(row.rank));
            s.insertEntry.Bind(4, static_cast<std::int64_t>(row.mark));
            s.insertEntry.Bind(5, row.searchIndex);
            s.insertEntry.Bind(6, static_cast<std::int64_t>(row.trend));
            s.insertEntry.Step();
        }
        s.insertEntry.Reset();
        transaction.Commit();
        return {};
    } catch (const std::exception& failure) {
        return Fail(failure, Action::Record);
    }
}

EarlierRanksResult HistoryStore::EarlierRanks(const Snapshot& snapshot, std::chrono::sys_seconds notBefore) {
    std::lock_guard lock(m_mutex);
    LetGoOfAReplacedFile();
    EarlierRanksResult result;
    result.outcome = OpenLocked();
    if (!result.outcome.ok() || !m_session)
        return result;
    // Without the site's update time there is no telling which snapshot is another answer.
    if (!snapshot.siteUpdateTime)
        return result;
    Session& s = *m_session;
    try {
        sqlite::Statement& snapshots = s.Query(s.boardSnapshots, BoardSnapshotsSql);
        snapshots.Reset();
        snapshots.Bind(1, static_cast<std::int64_t>(snapshot.boardId));
        std::optional<std::int64_t> earlierId;
        // Snapshots of the same update time are the same answer (Record keeps one of them): skipped.
        while (snapshots.Step()) {
            if (snapshots.OptionalInteger(1) == snapshot.siteUpdateTime)
                continue;
            // The latest other answer, unless it is too old; an earlier one would be older still.
            const std::chrono::sys_seconds fetchedAt{std::chrono::seconds(snapshots.Integer(2))};
            if (fetchedAt >= notBefore) {
                earlierId = snapshots.Integer(0);
                result.fetchedAt = fetchedAt;
            }
            break;
        }
        snapshots.Reset();
        if (!earlierId)
            return result;

        sqlite::Statement& rank = s.Query(s.rankInSnapshot, RankInSnapshotSql);
        result.ranks.reserve(snapshot.entries.size());
        for (const boards::BoardRow& row : snapshot.entries) {
            rank.Reset();
            rank.Bind(1, text::KeywordKey(row.keyword));
            rank.Bind(2, *earlierId);
            std::optional<int> earlier;
            if (rank.Step() && !rank.IsNull(0))
                earlier = static_cast<int>(rank.Integer(0));
            result.ranks.push_back(earlier);
        }
        rank.Reset();
    } catch (const std::exception& failure) {
        result.fetchedAt.reset();
        result.ranks.clear();
        result.outcome = Fail(failure, Action::Query);
    }
    return result;
}

HistoryResult HistoryStore::KeywordHistory(std::string_view keyword, std::optional<int> boardId) {
    std::lock_guard lock(m_mutex);
    LetGoOfAReplacedFile();
    HistoryResult result;
    result.outcome = OpenLocked();
    if (!result.outcome.ok() || !m_session)
        return result;
    try {
        sqlite::Statement& query = m_session->Query(m_session->history, HistorySql);
        BindKeywordAndBoard(query, text::KeywordKey(keyword), boardId);
        // The snapshot of the keyword's latest point on each board so far.
        std::map<int, std::int64_t> lastOnBoard;
        while (query.Step()) {
            HistoryPoint point = ReadPoint(query);
            const std::int64_t snapshotId = query.Integer(6);
            const std::optional<std::int64_t> boardBefore = query.OptionalInteger(7);
            const auto last = lastOnBoard.find(point.boardId);
            // Two rows of one snapshot (the keyword at two ranks) are one moment, not a return.
            point.afterAbsence =
                last != lastOnBoard.end() && last->second != snapshotId && boardBefore && *boardBefore != last->second;
            lastOnBoard[point.boardId] = snapshotId;
            result.points.push_back(point);
        }
        query.Reset();
    } catch (const std::exception& failure) {
        result.points.clear();
        result.outcome = Fail(failure, Action::Query);
    }
    return result;
}

SummaryResult HistoryStore::KeywordSummary(std::string_view keyword, std::optional<int> boardId) {
    std::lock_guard lock(m_mutex);
    LetGoOfAReplacedFile();
    SummaryResult result;
    result.outcome = OpenLocked();
    if (!result.outcome.ok() || !m_session)
        return result;
    try {
        sqlite::Statement& query = m_session->Query(m_session->summary, SummarySql);
        BindKeywordAndBoard(query, text::KeywordKey(keyword), boardId);
        if (query.Step() && query.Integer(0) > 0) {
            HistorySummary& summary = result.summary;
            summary.snapshots = static_cast<int>(query.Integer(0));
            summary.firstSeen = std::chrono::sys_seconds(std::chrono::seconds(query.Integer(1)));
            summary.lastSeen = std::chrono::sys_seconds(std::chrono::seconds(query.Integer(2)));
            if (const auto best = query.OptionalInteger(3))
                summary.bestRank = static_cast<int>(*best);
            summary.pinned = query.Integer(4) != 0;
        }
        query.Reset();
    } catch (const std::exception& failure) {
        result.summary = {};
        result.outcome = Fail(failure, Action::Query);
    }
    return result;
}

PruneResult HistoryStore::Prune(int days, std::chrono::system_clock::time_point now) {
    std::lock_guard lock(m_mutex);
    LetGoOfAReplacedFile();
    PruneResult result;
    if (days < 0) {
        result.outcome = {Status::Failed, "保留天数不能为负数。", "negative days"};
        return result;
    }
    // No history, nothing to remove: the file is not created for that.
    std::error_code missing;
    if (!m_session && !fs::exists(m_path, missing) && !missing)
        return result;
    result.outcome = OpenLocked();
    if (!result.outcome.ok())
        return result;
    if (m_mode == Mode::ReadOnly || !m_session) {
        result.outcome = {Status::Failed, "历史记录以只读方式打开，未清理。", "read-only store"};
        return result;
    }
    const std::int64_t cutoff =
        std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count() - std::int64_t{days} * 86400;
    sqlite::Connection& db = m_session->db;
    try {
        // Entries are kept in keyword order, so the rows of old snapshots are found in one pass over the table
        // rather than once per snapshot, as the foreign-key check of each deleted snapshot would do. The keys
        // are checked as a whole before the commit instead.
        db.Execute("PRAGMA foreign_keys = OFF");
        struct KeysBackOn {
            sqlite::Connection& db;
            ~KeysBackOn() { sqlite3_exec(db.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr); }
        } keysBackOn{db};
        {
            sqlite::Transaction transaction(db);
            sqlite::Statement entries =
                db.Prepare("DELETE FROM entries WHERE snapshot_id IN (SELECT id FROM snapshots WHERE fetched_at < ?1)");
            entries.Bind(1, cutoff);
            entries.Step();
            sqlite::Statement snapshots = db.Prepare("DELETE FROM snapshots WHERE fetched_at < ?1");
            snapshots.Bind(1, cutoff);
            snapshots.Step();
            result.snapshotsRemoved = sqlite3_changes(db.get());
            db.Execute("DELETE FROM keywords WHERE NOT EXISTS (SELECT 1 FROM entries WHERE keyword_id = keywords.id)");
            sqlite::Statement keys = db.Prepare("PRAGMA foreign_key_check");
            if (keys.Step())
                throw sqlite::Error(SQLITE_CONSTRAINT_FOREIGNKEY, "foreign_key_check found rows in " + keys.Text(0));
            keys = {};
            transaction.Commit();
        }
    } catch (const std::exception& failure) {
        result.snapshotsRemoved = 0;
        result.outcome = Fail(failure, Action::Prune);
        return result;
    }
    try {
        db.Execute("PRAGMA foreign_keys = ON");
        db.Execute("VACUUM");
        db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        result.compacted = true;
    } catch (const std::exception& failure) {
        // The snapshots are gone either way; a file that could not be compacted now is compacted next time.
        result.outcome.detail = failure.what();
    }
    return result;
}

} // namespace tovalen::history
