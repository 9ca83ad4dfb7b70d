#pragma once
// Snapshots and file helpers shared by the history tests.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "history/snapshot.h"

namespace tovalen::history::testkit {

inline std::chrono::sys_seconds At(std::int64_t unixSeconds) {
    return std::chrono::sys_seconds(std::chrono::seconds(unixSeconds));
}

/// A snapshot of `board` with the given rows.
inline Snapshot MakeSnapshot(int board, std::int64_t fetchedAt, std::optional<std::int64_t> siteUpdate,
                             std::vector<Entry> entries) {
    Snapshot snapshot;
    snapshot.boardId = board;
    snapshot.tab = siteUpdate ? "realtime" : "";
    snapshot.source = siteUpdate ? Source::TodaySite : Source::DesignedPage;
    snapshot.fetchedAt = At(fetchedAt);
    snapshot.siteUpdateTime = siteUpdate;
    snapshot.entries = std::move(entries);
    return snapshot;
}

/// The whole file as bytes; empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tovalen::history::testkit
