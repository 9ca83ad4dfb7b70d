#pragma once
// The words a user follows, one a line in a UTF-8 text file that the window and the command line share.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovalen::watch {

/// The longest watched word, in bytes of UTF-8 (about 66 Chinese characters): a longer line is a mistake,
/// such as a pasted paragraph, and is skipped.
inline constexpr std::size_t MaxWordBytes = 200;

/// $XDG_CONFIG_HOME/tovalen/watchlist, or ~/.config/tovalen/watchlist when XDG_CONFIG_HOME is unset, empty
/// or not absolute. Empty when no home folder can be found.
std::string DefaultWatchListPath();

/// A watch list file read into memory: its words, and every line as it was so that edits keep the rest.
///
/// Load() it, show Words() and Problems(); Add() and Remove() change the lines in memory and Save() writes
/// them back in one step, keeping comments, skipped lines and the order of the other lines. Blank lines and
/// lines whose first visible character is '#' are no words; spaces around a word are not part of it. Two
/// words are the same watch when their MatchKey() is equal.
class WatchList {
public:
    /// Reads the file at `path`. A missing file is an empty list; an unreadable one too, with a problem.
    static WatchList Load(const std::string& path);
    /// Reads a watch list's text; `name` (the file's path) starts each problem line.
    static WatchList Parse(std::string_view text, std::string_view name);

    /// The words in file order, each once (a later line that watches the same is left out).
    const std::vector<std::string>& Words() const { return m_words; }
    /// One line per skipped line, and one for a file that could not be read: "PATH:LINE: skipped: why".
    const std::vector<std::string>& Problems() const { return m_problems; }

    /// Appends `word` (spaces around it trimmed) as a line of its own. Returns "" when added, else why not:
    /// empty, too long, not UTF-8, more than one line, starting with '#', or already watched.
    std::string Add(std::string_view word);
    /// Removes every line that watches the same as `word`; false when none did.
    bool Remove(std::string_view word);

    /// Writes the lines to `path` in one step (a new file renamed over the old one), creating its folder.
    /// Returns "" on success, else one line saying why. A list whose file could not be read is never saved
    /// over it, so that an unreadable file is not replaced by the few words added since.
    std::string Save(const std::string& path) const;

    /// The file's text as Save() writes it: every line ended by a line break.
    std::string Text() const;

private:
    struct Line {
        std::string text; ///< as read, without its line break
        bool isWord = false;
    };

    void Rebuild();

    std::vector<Line> m_lines;
    std::vector<std::string> m_words;
    std::vector<std::string> m_problems;
    bool m_unreadable = false;
};

} // namespace tovalen::watch
