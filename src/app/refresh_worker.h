#pragma once
// A board refresh off the UI thread: fetch the board from its sources and deliver the outcome.

#include <cstdint>
#include <memory>

#include "boards/fetch_board.h"

namespace tovalen::app {

class RefreshDelivery;

/// Fetches the board and delivers the outcome under the number `request`.
void RefreshWorker(int boardId, const boards::FetchOptions& options, std::uint64_t request, RefreshDelivery& delivery);

/// Runs RefreshWorker on a new detached thread with its own copy of the options; false (and nothing
/// happens) when the thread cannot be created.
bool StartRefreshWorker(int boardId, boards::FetchOptions options, std::uint64_t request,
                        std::shared_ptr<RefreshDelivery> delivery);

} // namespace tovalen::app
