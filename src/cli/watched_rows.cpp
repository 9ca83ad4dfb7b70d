#include "cli/watched_rows.h"

#include <ctime>

#include "cli/standard_output.h"
#include "watch/announced_words.h"
#include "watch/notification.h"
#include "watch/notifier.h"
#include "watch/watch_list.h"

namespace tovalen::cli {

WatchedRows MatchWatchList(const boards::BoardOutcome& outcome) {
    const std::string path = watch::DefaultWatchListPath();
    const watch::WatchList list = watch::WatchList::Load(path);
    for (const std::string& problem : list.Problems())
        WriteMessage(problem);
    // A missing list is the likely cause of a watch that never matches; say where it is looked for.
    if (list.Words().empty() && list.Problems().empty())
        WriteMessage("no words to watch in " + (path.empty() ? std::string("the watch list") : path));

    WatchedRows watched;
    watched.matches = watch::WatchMatcher(list.Words()).Matches(outcome.rows);
    watched.outcome.source = outcome.source;
    watched.outcome.statusLine = outcome.statusLine;
    watched.outcome.siteUpdateTime = outcome.siteUpdateTime;
    watched.outcome.tab = outcome.tab;
    watched.outcome.effects = outcome.effects;
    for (std::size_t i = 0; i < watched.matches.size(); ++i) {
        const std::size_t row = watched.matches[i].row;
        // Matches come in row order; a row that holds two words is printed once.
        if (i == 0 || watched.matches[i - 1].row != row)
            watched.outcome.rows.push_back(outcome.rows[row]);
    }
    return watched;
}

void AnnounceNewMatches(const CatalogueBoard& board, std::span<const watch::Match> matches) {
    if (matches.empty())
        return;
    // The bus first: without one nothing is remembered, so the words are announced once a bus is there.
    watch::Notifier notifier;
    if (!notifier.Problem().empty()) {
        WriteMessage("no notification sent: " + notifier.Problem());
        return;
    }
    const std::string date = watch::LocalDate(std::time(nullptr));
    const watch::AnnouncedWords announced(watch::DefaultStateFolder());
    const watch::AnnouncedWords::Taken taken = announced.TakeNew(board.boardId, matches, date);
    if (!taken.problem.empty()) {
        WriteMessage("no notification sent: " + taken.problem);
        return;
    }
    if (taken.fresh.empty())
        return;
    const watch::Notifier::Sent sent = notifier.Send(watch::AnnouncementFor(board.Label(), taken.fresh));
    if (!sent.problem.empty()) {
        WriteMessage("no notification sent: " + sent.problem);
        // Not shown, so not announced: the next run tries again.
        announced.Forget(board.boardId, taken.fresh, date);
    }
}

} // namespace tovalen::cli
