#pragma once
// From one fetch of a board to its snapshot in the history: what the window's worker and the command line
// call after boards::FetchBoard.

#include <chrono>
#include <string>

#include "boards/fetch_board.h"
#include "history/history_store.h"
#include "history/snapshot.h"

namespace tovalen::history {

/// The snapshot of one fetch of `boardId`: its rows as they are. It has no entries when the fetch found no rows
/// or its download failed (a page cut short yields only part of the board, which is not kept).
Snapshot SnapshotOf(int boardId, const boards::BoardOutcome& outcome, std::chrono::sys_seconds fetchedAt);

/// Records the snapshot of one fetch, fetched now; Status::Unchanged when there was nothing to record.
/// Call it on a worker thread: it may wait for the busy time-out.
Outcome RecordFetch(HistoryStore& store, int boardId, const boards::BoardOutcome& outcome);

} // namespace tovalen::history
