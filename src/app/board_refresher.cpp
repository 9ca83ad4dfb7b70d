#include "app/board_refresher.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

#include "history/board_snapshot.h"
#include "history/board_trend.h"
#include "history/history_store.h"

namespace tovalen::app {

BoardRefresher::BoardRefresher(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler)) {}

BoardRefresher::~BoardRefresher() {
    Stop();
}

std::uint64_t BoardRefresher::Start(int boardId, boards::FetchOptions options,
                                    std::shared_ptr<history::HistoryStore> history) {
    Reap();
    // An older refresh is stale from now on: its result would be dropped, so its download ends here.
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->thread.request_stop();

    auto worker = std::make_unique<Worker>();
    Worker* self = worker.get();
    const std::uint64_t request = m_latest + 1;
    auto run = [this, self, boardId, request, options = std::move(options),
                history = std::move(history)](const std::stop_token& stop) mutable {
        // Nothing may escape a worker; out of memory here just means no result.
        try {
            options.stop = stop;
            boards::BoardOutcome fetched = boards::FetchBoard(boardId, options);
            // The trend from the history and the recording happen here, before delivery: the store may wait
            // for another program's lock, which the UI thread must never do. A stopped refresh is not a whole
            // picture of its board.
            std::string historyLine;
            if (history && !stop.stop_requested()) {
                history::ApplyTrend(*history, boardId, fetched,
                                    std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
                historyLine = history::RecordFetch(*history, boardId, fetched).message;
            }
            auto outcome = std::make_shared<const boards::BoardOutcome>(std::move(fetched));
            // Queued to the refresher, which lives on the UI thread: the call is dropped with the refresher,
            // which in turn never goes away before this thread has ended.
            if (!stop.stop_requested())
                QMetaObject::invokeMethod(
                    this,
                    [this, request, outcome, historyLine = std::move(historyLine)] {
                        Reap();
                        m_handler(request, *outcome, historyLine);
                    },
                    Qt::QueuedConnection);
        } catch (const std::exception&) {
        }
        self->finished = true;
    };
    try {
        worker->thread = std::jthread(std::move(run));
    } catch (const std::system_error&) {
        return 0;
    }
    m_workers.push_back(std::move(worker));
    m_latest = request;
    return request;
}

void BoardRefresher::Stop() {
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->thread.request_stop();
    // A jthread joins as it is destroyed.
    m_workers.clear();
}

void BoardRefresher::Reap() {
    m_workers.remove_if([](const std::unique_ptr<Worker>& worker) { return worker->finished.load(); });
}

} // namespace tovalen::app
