#pragma once
// Board snapshots to record into a history file, for the history, command-line and window tests.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boards/board_row.h"
#include "history/snapshot.h"

namespace tovalen::testsupport {

inline std::chrono::sys_seconds At(std::int64_t unixSeconds) {
    return std::chrono::sys_seconds(std::chrono::seconds(unixSeconds));
}

/// A snapshot of `board` with the given rows.
inline history::Snapshot MakeSnapshot(int board, std::int64_t fetchedAt, std::optional<std::int64_t> siteUpdate,
                                      std::vector<boards::BoardRow> entries) {
    history::Snapshot snapshot;
    snapshot.boardId = board;
    snapshot.tab = siteUpdate ? "realtime" : "";
    snapshot.source = siteUpdate ? history::Source::TodaySite : history::Source::OldSitePage;
    snapshot.fetchedAt = At(fetchedAt);
    snapshot.siteUpdateTime = siteUpdate;
    snapshot.entries = std::move(entries);
    return snapshot;
}

/// A snapshot of the real-time board taken from today's site at `at` (seconds since 1970) with `rows`.
inline history::Snapshot RealtimeSnapshot(std::int64_t at, std::vector<boards::BoardRow> rows) {
    return MakeSnapshot(1, at, at, std::move(rows));
}

/// A steady, unmarked row; rank 0 is the pinned item.
inline boards::BoardRow Row(int rank, const char* keyword, std::optional<std::int64_t> index) {
    boards::BoardRow row;
    row.rank = rank == 0 ? std::string(boards::PinnedRank) : std::to_string(rank);
    row.keyword = keyword;
    row.index = index ? std::to_string(*index) : std::string();
    row.trend = boards::Trend::Same;
    row.pinned = rank == 0;
    return row;
}

} // namespace tovalen::testsupport
