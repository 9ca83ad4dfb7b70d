#pragma once
// --print --watch: the rows of a board that match the user's watch list, and --notify's announcement of them.

#include <span>
#include <vector>

#include "boards/fetch_board.h"
#include "cli/board_choice.h"
#include "watch/watch_matcher.h"

namespace tovalen::cli {

/// A board narrowed to the rows that match the watch list.
struct WatchedRows {
    /// The board's outcome with only the matching rows, in their order: the writers print it as a board.
    boards::BoardOutcome outcome;
    /// Each (row, word) match, rows counted in the whole board.
    std::vector<watch::Match> matches;
};

/// Reads the user's watch list and keeps the rows of `outcome` that match it. Each line of the list that is
/// skipped, and a list without words, is said in one line on standard error.
WatchedRows MatchWatchList(const boards::BoardOutcome& outcome);

/// Announces the matches whose word was not yet announced today on `board` in one desktop notification, and
/// remembers them. Without a session bus or a notification service nothing is sent or remembered, and one
/// line on standard error says why; that, like any failure here, leaves the exit status alone.
void AnnounceNewMatches(const CatalogueBoard& board, std::span<const watch::Match> matches);

} // namespace tovalen::cli
