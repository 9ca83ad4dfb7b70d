#include "watch/announced_words.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "folders/user_folders.h"
#include "watch/atomic_file.h"

namespace tovalen::watch {

namespace {

constexpr std::string_view FileName = "announced-words";
constexpr std::string_view LockName = "announced-words.lock";

/// As long as the history waits for another program's lock: the other holder only reads and writes a few
/// lines, so a longer wait means it hangs.
constexpr std::chrono::seconds LockWait{2};

/// An exclusive lock of the lock file, held while the object lives. The lock file itself is never replaced or
/// removed, so every process locks the same file; the record beside it is replaced by rename.
class RecordLock {
public:
    explicit RecordLock(const std::string& path) {
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_problem = "cannot open " + path + ": " + std::strerror(errno);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + LockWait;
        while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                m_problem = error == EWOULDBLOCK ? "another program holds " + path + " for too long"
                                                 : "cannot lock " + path + ": " + std::strerror(error);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~RecordLock() {
        if (m_fd >= 0)
            close(m_fd); // ends the lock
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    /// Empty when the lock is held.
    const std::string& Problem() const { return m_problem; }

private:
    int m_fd = -1;
    std::string m_problem;
};

/// The record read under the lock: the entries of one day as "BoardId TAB key", the lines of later days as they
/// were (a process that started before midnight may still write the day before), and whether lines of earlier
/// days or lines that make no sense were left out, so that writing the record back changes the file.
struct Record {
    std::set<std::string> entries;
    std::string laterDays;
    bool droppedLines = false;
    std::string problem;
};

Record ReadRecord(const std::string& path, std::string_view date) {
    Record record;
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        if (errno != ENOENT)
            record.problem = "cannot read " + path + ": " + std::strerror(errno);
        return record;
    }
    std::string text;
    char buffer[8192];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, got);
    if (std::ferror(file) != 0)
        record.problem = "cannot read " + path;
    std::fclose(file);

    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const std::size_t tab = line.find('\t');
        const bool wellFormed = tab != std::string_view::npos && line.find('\t', tab + 1) != std::string_view::npos;
        // Dates as YYYY-MM-DD compare as their text does.
        const std::string_view day = line.substr(0, tab);
        if (wellFormed && day == date) {
            record.entries.emplace(line.substr(tab + 1));
        } else if (wellFormed && day > date) {
            record.laterDays += line;
            record.laterDays += '\n';
        } else {
            record.droppedLines = true;
        }
    }
    return record;
}

std::string RecordText(const Record& record, std::string_view date) {
    std::string text = record.laterDays;
    for (const std::string& entry : record.entries) {
        text += date;
        text += '\t';
        text += entry;
        text += '\n';
    }
    return text;
}

std::string Entry(int boardId, std::string_view word) {
    // The key holds no TAB or line break: KeywordKey makes every space character a space.
    return std::to_string(boardId) + '\t' + MatchKey(word);
}

} // namespace

std::string DefaultStateFolder() {
    const std::string state = folders::XdgFolder("XDG_STATE_HOME", ".local/state");
    if (state.empty())
        return {};
    return (std::filesystem::path(state) / "tovalen").string();
}

std::string LocalDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d", &local));
}

AnnouncedWords::AnnouncedWords(std::string folder)
    : m_folder(std::move(folder)) {}

std::string AnnouncedWords::FilePath() const {
    return (std::filesystem::path(m_folder) / FileName).string();
}

AnnouncedWords::Taken AnnouncedWords::TakeNew(int boardId, std::span<const Match> matches,
                                              std::string_view localDate) const {
    Taken taken;
    if (matches.empty())
        return taken;
    if (m_folder.empty()) {
        taken.problem = "no home folder to remember the announced words in";
        return taken;
    }
    if (!folders::CreateFolders(m_folder)) {
        taken.problem = "cannot create " + m_folder + ": " + std::strerror(errno);
        return taken;
    }
    const RecordLock lock((std::filesystem::path(m_folder) / LockName).string());
    if (!lock.Problem().empty()) {
        taken.problem = lock.Problem();
        return taken;
    }
    const std::string path = FilePath();
    Record record = ReadRecord(path, localDate);
    if (!record.problem.empty()) {
        taken.problem = std::move(record.problem);
        return taken;
    }
    const std::set<std::string> before = record.entries;
    for (const Match& match : matches) {
        std::string entry = Entry(boardId, match.word);
        if (before.contains(entry))
            continue;
        taken.fresh.push_back(match);
        record.entries.insert(std::move(entry));
    }
    if (taken.fresh.empty() && !record.droppedLines)
        return taken;
    if (std::string problem = ReplaceFile(path, RecordText(record, localDate)); !problem.empty()) {
        taken.fresh.clear();
        taken.problem = std::move(problem);
    }
    return taken;
}

std::string AnnouncedWords::Forget(int boardId, std::span<const Match> taken, std::string_view localDate) const {
    if (taken.empty() || m_folder.empty())
        return {};
    const RecordLock lock((std::filesystem::path(m_folder) / LockName).string());
    if (!lock.Problem().empty())
        return lock.Problem();
    const std::string path = FilePath();
    Record record = ReadRecord(path, localDate);
    if (!record.problem.empty())
        return record.problem;
    std::size_t removed = 0;
    for (const Match& match : taken)
        removed += record.entries.erase(Entry(boardId, match.word));
    if (removed == 0 && !record.droppedLines)
        return {};
    return ReplaceFile(path, RecordText(record, localDate));
}

} // namespace tovalen::watch
