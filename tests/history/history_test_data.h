/*
 * Builds history snapshots for tests from plain numbers. MakeSnapshot turns the Unix seconds of
 * fetching into a time point through At.
 */
#pragma once
// Snapshots shared by the history tests.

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
    // Whether a site update time is given decides both fields: with one, a realtime tab of today's
    // site; without one, an old-site page with an empty tab.
    snapshot.tab = siteUpdate ? "realtime" : "";
    snapshot.source = siteUpdate ? history::Source::TodaySite : history::Source::OldSitePage;
    snapshot.fetchedAt = At(fetchedAt);
    snapshot.siteUpdateTime = siteUpdate;
    snapshot.entries = std::move(entries);
    return snapshot;
}

} // namespace tovalen::testsupport
