#pragma once
// Snapshots shared by the history tests.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/snapshot.h"

namespace tovalen::testsupport {

inline std::chrono::sys_seconds At(std::int64_t unixSeconds) {
    return std::chrono::sys_seconds(std::chrono::seconds(unixSeconds));
}

/// A snapshot of `board` with the given rows.
inline history::Snapshot MakeSnapshot(int board, std::int64_t fetchedAt, std::optional<std::int64_t> siteUpdate,
                                      std::vector<history::Entry> entries) {
    history::Snapshot snapshot;
    snapshot.boardId = board;
    snapshot.tab = siteUpdate ? "realtime" : "";
    snapshot.source = siteUpdate ? history::Source::TodaySite : history::Source::DesignedPage;
    snapshot.fetchedAt = At(fetchedAt);
    snapshot.siteUpdateTime = siteUpdate;
    snapshot.entries = std::move(entries);
    return snapshot;
}

} // namespace tovalen::testsupport
