/*
 * Keeps a watch list as the lines of a text file. Load reads at most 1 MiB, and Parse keeps every
 * line as written, flagged as a word or not. Rebuild derives the words, keeping the first of each
 * MatchKey. Add appends a line, Remove erases matching word lines, and Text and Save write all
 * lines back, so blank, comment and skipped lines survive an edit. A list that could not be read
 * is marked so that Save refuses to write over its file.
 */
#include "watch/watch_list.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include "folders/user_folders.h"
#include "watch/atomic_file.h"
#include "watch/watch_matcher.h"

namespace tovalen::watch {

namespace {

/// A watch list is a few thousand words at most; a file far larger is something else, and is not read.
constexpr std::size_t MaxFileBytes = 1 << 20;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Walks one sequence at a time: the lead byte sets the continuation bytes that follow (one for
// C2–DF, two for E0–EF, three for F0–F4), and any other lead, such as a stray continuation byte,
// C0, C1 or F5 and above, fails.
bool IsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        std::size_t extra = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The whole sequence must fit: with extra 2, at least three bytes must remain. Bytes after
        // the second only need the 10xxxxxx form.
        if (static_cast<std::size_t>(end - p) <= extra || p[1] < low || p[1] > high)
            return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += extra + 1;
    }
    return true;
}

// Strips spaces, tabs and carriage returns at both ends, so CRLF files read like LF ones; for "
// ab \r", first is 2 and the last kept index is 3, giving "ab".
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

enum class LineKind { Blank, Comment, Word, Skipped };

/// What one line of the file is; for a skipped line, `why`.
LineKind Classify(std::string_view line, std::string& why) {
    const std::string_view word = Trimmed(line);
    if (word.empty())
        return LineKind::Blank;
    if (word.front() == '#')
        return LineKind::Comment;
    // The checks run in this order, so the size and MatchKey are only looked at for valid UTF-8.
    if (!IsUtf8(word))
        why = "not UTF-8";
    else if (word.size() > MaxWordBytes)
        why = "longer than " + std::to_string(MaxWordBytes) + " bytes";
    else if (MatchKey(word).empty())
        // A word of format characters alone would be found in every keyword.
        why = "no visible character";
    else
        return LineKind::Word;
    return LineKind::Skipped;
}

/// The line without the byte order mark that some editors put at the start of a file.
std::string_view WithoutMark(std::string_view line, bool first) {
    if (first && line.starts_with(ByteOrderMark))
        line.remove_prefix(ByteOrderMark.size());
    return line;
}

} // namespace

std::string DefaultWatchListPath() {
    const std::string config = folders::XdgFolder("XDG_CONFIG_HOME", ".config");
    if (config.empty())
        return {};
    return (std::filesystem::path(config) / "tovalen" / "watchlist").string();
}

WatchList WatchList::Load(const std::string& path) {
    const auto unreadable = [&path](const std::string& why) {
        WatchList list;
        list.m_unreadable = true;
        list.m_problems.push_back("cannot read " + path + ": " + why);
        return list;
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an empty list, not an unreadable one, so Save may create it.
        if (errno == ENOENT)
            return {};
        return unreadable(std::strerror(errno));
    }
    std::string text;
    char buffer[16384];
    int error = 0;
    while (true) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Stops reading once past the limit instead of taking in a huge file; the size test below
        // then rejects it.
        if (text.size() > MaxFileBytes)
            break;
    }
    close(fd);
    if (error != 0)
        return unreadable(std::strerror(error));
    if (text.size() > MaxFileBytes)
        return unreadable("larger than " + std::to_string(MaxFileBytes >> 20) + " MiB, so not a watch list");
    return Parse(text, path);
}

WatchList WatchList::Parse(std::string_view text, std::string_view name) {
    WatchList list;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A final line break leaves text empty, so it adds no extra empty line; a last line
        // without one is kept, and Text later ends it with a break.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;

        std::string why;
        const LineKind kind = Classify(WithoutMark(line, number == 1), why);
        list.m_lines.push_back({std::string(line), kind == LineKind::Word});
        if (kind == LineKind::Skipped)
            list.m_problems.push_back(std::string(name) + ":" + std::to_string(number) + ": skipped: " + why);
    }
    list.Rebuild();
    return list;
}

void WatchList::Rebuild() {
    m_words.clear();
    std::set<std::string> keys;
    // Duplicates by MatchKey keep only their first spelling as a word; the later lines stay in
    // m_lines and in the file untouched.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].isWord)
            continue;
        const std::string word(Trimmed(WithoutMark(m_lines[i].text, i == 0)));
        if (keys.insert(MatchKey(word)).second)
            m_words.push_back(word);
    }
}

std::string WatchList::Add(std::string_view word) {
    word = Trimmed(word);
    // After trimming, a carriage return or line feed left in the word would split it when written,
    // so it is refused.
    if (word.find_first_of("\r\n") != std::string_view::npos)
        return "a watched word is one line";
    std::string why;
    switch (Classify(word, why)) {
    case LineKind::Blank:
        return "the word is empty";
    case LineKind::Comment:
        return "a watched word cannot start with #";
    case LineKind::Skipped:
        return "the word is " + (why == "no visible character" ? "invisible" : why);
    case LineKind::Word:
        break;
    }
    const std::string key = MatchKey(word);
    // A word with the same key as a listed one is refused, and the message names the spelling
    // already listed.
    for (const std::string& watched : m_words)
        if (MatchKey(watched) == key)
            return "'" + watched + "' is already watched";
    m_lines.push_back({std::string(word), true});
    m_words.emplace_back(word);
    return {};
}

bool WatchList::Remove(std::string_view word) {
    const std::string key = MatchKey(Trimmed(word));
    const std::size_t before = m_lines.size();
    // Walks backwards so erasing a line leaves the indexes still to visit unchanged; every word
    // line with the key goes, duplicates included.
    for (std::size_t i = m_lines.size(); i-- > 0;) {
        // The first line may carry a byte order mark; a word removed there takes the mark with it.
        if (m_lines[i].isWord && MatchKey(Trimmed(WithoutMark(m_lines[i].text, i == 0))) == key)
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_lines.size() == before)
        return false;
    Rebuild();
    return true;
}

std::string WatchList::Text() const {
    std::string text;
    for (const Line& line : m_lines) {
        text += line.text;
        text += '\n';
    }
    return text;
}

std::string WatchList::Save(const std::string& path) const {
    // A list whose file could not be read holds none of its lines, so saving it would erase them.
    if (m_unreadable)
        return "the watch list " + path + " could not be read, so it is not written over";
    if (path.empty())
        return "no home folder for the watch list";
    // Creates the parent folders first, since ReplaceFile makes its temporary file beside the
    // path.
    if (!folders::CreateFolders(std::filesystem::path(path).parent_path().string()))
        return "cannot create the folder of " + path + ": " + std::strerror(errno);
    return ReplaceFile(path, Text());
}

} // namespace tovalen::watch
