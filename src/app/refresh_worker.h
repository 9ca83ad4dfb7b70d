#pragma once
// A board refresh off the UI thread: fetch the page, scrape it into a buffer and hand the buffer back to
// the UI thread with one queued call.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "boards/refresh_buffer.h"

class QObject;

namespace tovalen::app {

/// Carries finished refreshes to the UI thread. The window creates it with itself as the receiver and
/// closes it before it goes away; a worker that finishes later finds nobody and its result is dropped.
/// Results wait in a queue under the delivery's own lock, so the buffer a worker wrote is handed over
/// through that lock and not through the event queue alone.
class RefreshDelivery : public std::enable_shared_from_this<RefreshDelivery> {
public:
    using Handler = std::function<void(std::uint64_t request, const boards::RefreshBuffer& result)>;

    /// `handler` runs on `receiver`'s thread, through that thread's event loop. Create it with make_shared.
    RefreshDelivery(QObject* receiver, Handler handler);

    /// Queues `result` for the handler; does nothing once closed. Safe on any thread; never waits for
    /// the UI thread.
    void Deliver(std::uint64_t request, std::unique_ptr<boards::RefreshBuffer> result);

    /// No delivery is queued after this returns. Call it on the receiver's thread before the receiver dies.
    void Close();

private:
    struct Finished {
        std::uint64_t request = 0;
        std::unique_ptr<boards::RefreshBuffer> result;
    };
    /// On the receiver's thread: hands the oldest queued result to the handler.
    void HandOver();

    std::mutex m_mutex;
    QObject* m_receiver;
    Handler m_handler;
    std::deque<Finished> m_finished;
};

/// Fetches `url`, scrapes the page into a RefreshBuffer and delivers it under the number `request`.
/// Download errors are not looked at: a failed download is an empty page, which yields no rows.
void RefreshWorker(const std::string& url, std::uint64_t request, RefreshDelivery& delivery);

/// Runs RefreshWorker on a new detached thread with its own copy of `url`; false (and nothing happens)
/// when the thread cannot be created.
bool StartRefresh(std::string url, std::uint64_t request, std::shared_ptr<RefreshDelivery> delivery);

} // namespace tovalen::app
