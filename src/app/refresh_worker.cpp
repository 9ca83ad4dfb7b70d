#include "app/refresh_worker.h"

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "app/refresh_delivery.h"
#include "history/board_snapshot.h"
#include "history/history_store.h"

namespace tovalen::app {

void RefreshWorker(WindowServices::FetchBoard* fetch, int boardId, const boards::FetchOptions& options,
                   std::uint64_t request, RefreshDelivery& delivery, history::HistoryStore* history) {
    auto outcome = std::make_unique<boards::BoardOutcome>(fetch(boardId, options));
    // Recorded here, before delivery: the store may wait for another program's lock, which the UI thread
    // must never do. A refresh that turns stale on the way is still a true picture of its board.
    std::string historyLine;
    if (history != nullptr)
        historyLine = history::RecordFetch(*history, boardId, *outcome).message;
    delivery.Deliver(request, std::move(outcome), std::move(historyLine));
}

bool StartRefreshWorker(WindowServices::FetchBoard* fetch, int boardId, boards::FetchOptions options,
                        std::uint64_t request, std::shared_ptr<RefreshDelivery> delivery,
                        std::shared_ptr<history::HistoryStore> history) {
    if (!delivery || fetch == nullptr)
        return false;
    try {
        std::thread([fetch, boardId, options = std::move(options), request, delivery = std::move(delivery),
                     history = std::move(history)] {
            // Nothing may escape a detached thread; out of memory here just means no result.
            try {
                RefreshWorker(fetch, boardId, options, request, *delivery, history.get());
            } catch (const std::exception&) {
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace tovalen::app
