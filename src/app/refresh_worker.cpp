#include "app/refresh_worker.h"

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "app/refresh_delivery.h"

namespace tovalen::app {

void RefreshWorker(int boardId, const boards::FetchOptions& options, std::uint64_t request, RefreshDelivery& delivery) {
    delivery.Deliver(request, std::make_unique<boards::BoardOutcome>(boards::FetchBoard(boardId, options)));
}

bool StartRefreshWorker(int boardId, boards::FetchOptions options, std::uint64_t request,
                        std::shared_ptr<RefreshDelivery> delivery) {
    if (!delivery)
        return false;
    try {
        std::thread([boardId, options = std::move(options), request, delivery = std::move(delivery)] {
            // Nothing may escape a detached thread; out of memory here just means no result.
            try {
                RefreshWorker(boardId, options, request, *delivery);
            } catch (const std::exception&) {
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace tovalen::app
