#include "app/refresh_worker.h"

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include <QMetaObject>
#include <QObject>

#include "http/web_request.h"
#include "scrape/ranking_rows_scraper.h"
#include "scrape/trend_scraper.h"

namespace tovalen::app {

RefreshDelivery::RefreshDelivery(QObject* receiver, Handler handler)
    : m_receiver(receiver)
    , m_handler(std::move(handler)) {}

void RefreshDelivery::Deliver(std::uint64_t request, std::unique_ptr<boards::RefreshBuffer> result) {
    // Held while posting, so Close() cannot let the receiver die between the check and the post. Posting
    // only queues an event; it never waits for the receiver's thread.
    std::lock_guard lock(m_mutex);
    if (!m_receiver || !result)
        return;
    m_finished.push_back(Finished{request, std::move(result)});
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
    m_handler(finished.request, *finished.result);
}

void RefreshDelivery::Close() {
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
    m_finished.clear();
}

void RefreshWorker(const std::string& url, std::uint64_t request, RefreshDelivery& delivery) {
    auto result = std::make_unique<boards::RefreshBuffer>();
    const std::string page = http::WebRequest(url);
    scrape::ScrapeRankingRows(page, *result);
    scrape::ScrapeTrends(page, *result);
    delivery.Deliver(request, std::move(result));
}

bool StartRefresh(std::string url, std::uint64_t request, std::shared_ptr<RefreshDelivery> delivery) {
    if (!delivery)
        return false;
    try {
        std::thread([url = std::move(url), request, delivery = std::move(delivery)] {
            // Nothing may escape a detached thread; out of memory here just means no result.
            try {
                RefreshWorker(url, request, *delivery);
            } catch (const std::exception&) {
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace tovalen::app
