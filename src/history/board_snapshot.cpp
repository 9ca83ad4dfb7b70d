#include "history/board_snapshot.h"

#include "boards/board_catalogue.h"

namespace tovalen::history {

namespace {

Mark MarkOf(boards::Mark mark) {
    switch (mark) {
    case boards::Mark::New:
        return Mark::New;
    case boards::Mark::Hot:
        return Mark::Hot;
    case boards::Mark::None:
        break;
    }
    return Mark::None;
}

Trend TrendOf(boards::Trend trend) {
    switch (trend) {
    case boards::Trend::Up:
        return Trend::Up;
    case boards::Trend::Down:
        return Trend::Down;
    case boards::Trend::Same:
        return Trend::Same;
    case boards::Trend::None:
        break;
    }
    return Trend::None;
}

} // namespace

Snapshot SnapshotOf(int boardId, const boards::BoardOutcome& outcome, std::chrono::sys_seconds fetchedAt) {
    Snapshot snapshot;
    snapshot.boardId = boardId;
    snapshot.tab = outcome.tab;
    snapshot.fetchedAt = fetchedAt;
    snapshot.source = outcome.source == boards::RowSource::DesignedPage ? Source::DesignedPage : Source::TodaySite;
    snapshot.siteUpdateTime = ParseSearchIndex(outcome.siteUpdateTime);
    // With rows, a status line means the download failed and the rows are only part of the board.
    if (outcome.source == boards::RowSource::None || !outcome.statusLine.empty())
        return snapshot;
    int place = 0;
    snapshot.entries.reserve(outcome.rows.size());
    for (const boards::BoardRow& row : outcome.rows) {
        Entry entry;
        if (!row.pinned) {
            ++place;
            entry.rank = ParseRank(row.rank).value_or(place);
        }
        entry.keyword = row.keyword;
        entry.mark = MarkOf(row.mark);
        entry.searchIndex = ParseSearchIndex(row.index);
        entry.trend = TrendOf(row.trend);
        snapshot.entries.push_back(std::move(entry));
    }
    return snapshot;
}

Outcome RecordFetch(HistoryStore& store, int boardId, const boards::BoardOutcome& outcome) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const Snapshot snapshot = SnapshotOf(boardId, outcome, now);
    if (snapshot.entries.empty())
        return {Status::Unchanged, {}, "no rows to record"};
    return store.Record(snapshot);
}

std::string BoardName(int boardId) {
    // Board names repeat across categories ("全部" five times), so the category goes first.
    std::string_view category;
    for (const boards::BoardNode& node : boards::BoardCatalogue()) {
        if (node.level == 2)
            category = node.text;
        else if (node.level == 3 && node.boardId == boardId && boardId > 0)
            return std::string(category) + "/" + std::string(node.text);
    }
    return std::to_string(boardId);
}

} // namespace tovalen::history
