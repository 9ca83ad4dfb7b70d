#pragma once
// The trend of a fetch from the history, for a site that no longer says who rises: what the window's worker
// and the command line call between boards::FetchBoard and RecordFetch.

#include <chrono>

#include "boards/fetch_board.h"
#include "history/history_store.h"

namespace tovalen::history {

/// How long ago the snapshot that a fetch is compared with may have been fetched.
inline constexpr std::chrono::hours TrendWindow{3};

/// When the site says nothing moved (no row Up or Down), gives each ranked row of `outcome` its trend and
/// previousRank from the board's latest snapshot of another site update time, if it was fetched within
/// TrendWindow before `now`: Up when it stood lower there or was not ranked there, Down when higher, Same
/// when at the same rank. Keywords are compared as KeywordKey does. Otherwise, and when the history cannot be
/// read, the rows stay as the site gave them. True when the trends came from the history. Call it before
/// RecordFetch, on a worker thread.
bool ApplyTrend(HistoryStore& store, int boardId, boards::BoardOutcome& outcome, std::chrono::sys_seconds now);

} // namespace tovalen::history
