#include "app/refresh_delivery.h"

#include <utility>

#include <QMetaObject>
#include <QObject>

namespace tovalen::app {

RefreshDelivery::RefreshDelivery(QObject* receiver, Handler handler)
    : m_receiver(receiver)
    , m_handler(std::move(handler)) {}

void RefreshDelivery::Deliver(std::uint64_t request, std::unique_ptr<boards::BoardOutcome> result,
                              std::string historyLine) {
    // Held while posting, so Close() cannot let the receiver die between the check and the post. Posting
    // only queues an event; it never waits for the receiver's thread.
    std::lock_guard lock(m_mutex);
    if (!m_receiver || !result)
        return;
    m_finished.push_back(Finished{request, std::move(result), std::move(historyLine)});
    QMetaObject::invokeMethod(
        m_receiver, [self = shared_from_this()] { self->HandOver(); }, Qt::QueuedConnection);
}

void RefreshDelivery::HandOver() {
    Finished finished;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished.empty())
            return;
        finished = std::move(m_finished.front());
        m_finished.pop_front();
    }
    // Outside the lock: workers finishing meanwhile are not held up by the apply step.
    m_handler(finished.request, *finished.result, finished.historyLine);
}

void RefreshDelivery::Close() {
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
    m_finished.clear();
}

} // namespace tovalen::app
