#pragma once
// A board refresh off the UI thread: fetch the board from its sources, record it in the history and deliver
// the outcome.

#include <cstdint>
#include <memory>

#include "app/window_services.h"
#include "boards/fetch_board.h"

namespace tovalen::history {
class HistoryStore;
}

namespace tovalen::app {

class RefreshDelivery;

/// Fetches the board with `fetch`, records its rows in `history` (when given) and delivers the outcome under
/// the number `request`, with the history's status line when recording had something to say.
void RefreshWorker(WindowServices::FetchBoard* fetch, int boardId, const boards::FetchOptions& options,
                   std::uint64_t request, RefreshDelivery& delivery, history::HistoryStore* history = nullptr);

/// Runs RefreshWorker on a new detached thread with its own copy of the options; false (and nothing
/// happens) when the thread cannot be created or `fetch` is null. The thread shares `history`, which may be
/// null.
bool StartRefreshWorker(WindowServices::FetchBoard* fetch, int boardId, boards::FetchOptions options,
                        std::uint64_t request, std::shared_ptr<RefreshDelivery> delivery,
                        std::shared_ptr<history::HistoryStore> history = nullptr);

} // namespace tovalen::app
