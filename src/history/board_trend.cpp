/*
 * Fills in each row's trend and previous rank from the history, but only when the site gave no Up
 * or Down trend itself. It asks the store for the earlier ranks of these rows, with now minus
 * TrendWindow as the bound, and returns true only when it changed the rows.
 */
#include "history/board_trend.h"

#include <algorithm>

#include "history/snapshot.h"

namespace tovalen::history {

bool ApplyTrend(HistoryStore& store, int boardId, boards::BoardOutcome& outcome, std::chrono::sys_seconds now) {
    std::vector<boards::BoardRow>& rows = outcome.rows;
    const bool siteSaysMoved = std::ranges::any_of(rows, [](const boards::BoardRow& row) {
        return row.trend == boards::Trend::Up || row.trend == boards::Trend::Down;
    });
    if (rows.empty() || siteSaysMoved)
        return false;

    Snapshot current;
    current.boardId = boardId;
    current.fetchedAt = now;
    current.siteUpdateTime = ParseSearchIndex(outcome.siteUpdateTime);
    current.source = outcome.source == boards::RowSource::OldSitePage ? Source::OldSitePage : Source::TodaySite;
    current.entries = rows;
    const EarlierRanksResult earlier = store.EarlierRanks(current, now - TrendWindow);
    // A store error, no earlier snapshot, or a rank list that does not match the rows one to one
    // leaves the site's trends and returns false.
    if (!earlier.outcome.ok() || !earlier.fetchedAt || earlier.ranks.size() != rows.size())
        return false;

    // Ranks as the history keeps them: a rank that is not a number is the row's place among the ranked rows.
    int place = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        boards::BoardRow& row = rows[i];
        if (row.pinned)
            continue;
        ++place;
        // Pinned rows are skipped and not counted. With rows pinned, "1", "x", the row "x" gets
        // place 2. No earlier rank counts as a rise, and before 5, now 3 is Up.
        const int rank = ParseRank(row.rank).value_or(place);
        const std::optional<int> before = earlier.ranks[i];
        row.previousRank = before;
        row.trend = !before || *before > rank ? boards::Trend::Up
                    : *before < rank          ? boards::Trend::Down
                                              : boards::Trend::Same;
    }
    return true;
}

} // namespace tovalen::history
