#pragma once
// How a finished refresh reaches the UI thread: one queued call per result, never a wait.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "boards/fetch_board.h"

class QObject;

namespace tovalen::app {

/// Carries finished refreshes to the UI thread. The window creates it with itself as the receiver and
/// closes it before it goes away; a worker that finishes later finds nobody and its result is dropped.
/// Results wait in a queue under the delivery's own lock, so the outcome a worker wrote is handed over
/// through that lock and not through the event queue alone.
class RefreshDelivery : public std::enable_shared_from_this<RefreshDelivery> {
public:
    /// `historyLine` is what recording the refresh in the history had to say (unavailable, busy, a failed
    /// write), or "".
    using Handler =
        std::function<void(std::uint64_t request, const boards::BoardOutcome& result, const std::string& historyLine)>;

    /// `handler` runs on `receiver`'s thread, through that thread's event loop. Create it with make_shared.
    RefreshDelivery(QObject* receiver, Handler handler);

    /// Queues `result` for the handler; does nothing once closed. Safe on any thread; never waits for
    /// the UI thread.
    void Deliver(std::uint64_t request, std::unique_ptr<boards::BoardOutcome> result, std::string historyLine = {});

    /// No delivery is queued after this returns. Call it on the receiver's thread before the receiver dies.
    void Close();

private:
    struct Finished {
        std::uint64_t request = 0;
        std::unique_ptr<boards::BoardOutcome> result;
        std::string historyLine;
    };
    /// On the receiver's thread: hands the oldest queued result to the handler.
    void HandOver();

    std::mutex m_mutex;
    QObject* m_receiver;
    Handler m_handler;
    std::deque<Finished> m_finished;
};

} // namespace tovalen::app
