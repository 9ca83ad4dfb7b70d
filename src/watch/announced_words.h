#pragma once
// Which watched words were already announced today, and on which board, for every Tovalen process of the user.

#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "watch/watch_matcher.h"

namespace tovalen::watch {

/// $XDG_STATE_HOME/tovalen, or ~/.local/state/tovalen when XDG_STATE_HOME is unset, empty or not absolute.
/// Empty when no home folder can be found.
std::string DefaultStateFolder();

/// The local date of `when`, "YYYY-MM-DD": the day a word is announced once on each board.
std::string LocalDate(std::time_t when);

/// The record of announced words: one small text file in a folder, with a lock file beside it. The window and
/// the command line may refresh the same board at the same moment; each change is made under an exclusive
/// lock (flock) of the lock file, so that between them a word is announced once a day on each board. The days
/// before the one asked about are dropped at each change.
///
///     AnnouncedWords announced(DefaultStateFolder());
///     const AnnouncedWords::Taken taken = announced.TakeNew(boardId, matches, LocalDate(std::time(nullptr)));
///     if (!taken.fresh.empty() && !Send(AnnouncementFor(board, taken.fresh)).empty())
///         announced.Forget(boardId, taken.fresh, date); // not shown: a later refresh tries again
class AnnouncedWords {
public:
    /// The record in `folder`, made (0700) when first written.
    explicit AnnouncedWords(std::string folder);

    /// What TakeNew found.
    struct Taken {
        /// The matches whose word was not yet announced on the board that day, in the order given; they are
        /// now recorded as announced.
        std::vector<Match> fresh;
        /// Empty, or one line saying why the record could not be read or written; then `fresh` is empty, so
        /// that a record that cannot be kept never announces the same words again and again.
        std::string problem;
    };

    /// Records, in one step, the words of `matches` that were not yet announced on board `boardId` on
    /// `localDate`, and returns their matches (every match of such a word: two rows holding it are both new).
    /// Words are told apart by MatchKey. Waits up to 2 seconds for another process's lock.
    Taken TakeNew(int boardId, std::span<const Match> matches, std::string_view localDate) const;

    /// Takes back what TakeNew recorded for `taken` when it could not be announced after all. Returns "" or
    /// one line saying why not.
    std::string Forget(int boardId, std::span<const Match> taken, std::string_view localDate) const;

    /// The record's file, "announced-words" in the folder: lines of date, BoardId and word key, TAB-separated.
    std::string FilePath() const;

private:
    std::string m_folder;
};

} // namespace tovalen::watch
