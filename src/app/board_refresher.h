#pragma once
// Refreshing boards off the UI thread, on worker threads that the refresher owns and joins.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include <QObject>

#include "boards/fetch_board.h"

namespace tovalen::history {
class HistoryStore;
}

namespace tovalen::app {

/// Runs each refresh of a board on a worker thread of its own: fetch, record in the history, then hand the
/// outcome to the UI thread through one queued call. Starting a refresh makes every earlier one stale and
/// stops its download; Stop() (and the destructor) stops every worker and joins it. Use it on the UI thread.
class BoardRefresher final : public QObject {
    Q_OBJECT
public:
    /// Runs on the UI thread for each refresh that finished without being stopped; `historyLine` is what
    /// recording it had to say (unavailable, busy, a failed write), or "".
    using Handler =
        std::function<void(std::uint64_t request, const boards::BoardOutcome& outcome, const std::string& historyLine)>;

    BoardRefresher(Handler handler, QObject* parent = nullptr);
    ~BoardRefresher() override;

    /// Starts a refresh of `boardId` and returns its request number; refreshes record into `history` when
    /// it is set. Nothing starts (and 0 is returned) when no thread can be created.
    std::uint64_t Start(int boardId, boards::FetchOptions options, std::shared_ptr<history::HistoryStore> history);
    /// The number of the latest refresh started; results of any other number are stale.
    std::uint64_t Latest() const { return m_latest; }
    /// Stops every running refresh and waits for its worker to end; none of them is delivered.
    void Stop();
    /// Workers not yet joined: running, or finished and waiting for the next Start or delivery to reap them.
    std::size_t Workers() const { return m_workers.size(); }

private:
    struct Worker {
        std::jthread thread;
        std::atomic<bool> finished = false;
    };
    /// Joins the workers that have finished.
    void Reap();

    Handler m_handler;
    std::uint64_t m_latest = 0;
    std::list<std::unique_ptr<Worker>> m_workers;
};

} // namespace tovalen::app
