/*
 * Builds the history snapshot of one fetch and records it. SnapshotOf copies the board, tab, time
 * and source but keeps the rows only for a complete fetch. RecordFetch stamps the current second
 * and does not touch the store when the snapshot has no entries.
 */
#include "history/board_snapshot.h"

namespace tovalen::history {

Snapshot SnapshotOf(int boardId, const boards::BoardOutcome& outcome, std::chrono::sys_seconds fetchedAt) {
    Snapshot snapshot;
    snapshot.boardId = boardId;
    snapshot.tab = outcome.tab;
    snapshot.fetchedAt = fetchedAt;
    // Every source but the old site page, None included, is kept as TodaySite; a None outcome
    // never keeps rows anyway.
    snapshot.source = outcome.source == boards::RowSource::OldSitePage ? Source::OldSitePage : Source::TodaySite;
    snapshot.siteUpdateTime = ParseSearchIndex(outcome.siteUpdateTime);
    // With rows, a status line means the download failed and the rows are only part of the board.
    if (outcome.source == boards::RowSource::None || !outcome.statusLine.empty())
        return snapshot;
    snapshot.entries = outcome.rows;
    return snapshot;
}

Outcome RecordFetch(HistoryStore& store, int boardId, const boards::BoardOutcome& outcome) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const Snapshot snapshot = SnapshotOf(boardId, outcome, now);
    if (snapshot.entries.empty())
        return {Status::Unchanged, {}, "no rows to record"};
    return store.Record(snapshot);
}

} // namespace tovalen::history
