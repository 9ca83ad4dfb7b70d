#include "app/board_refresher.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <system_error>
#include <utility>

#include "history/board_snapshot.h"
#include "history/board_trend.h"
#include "history/history_store.h"
#include "watch/announced_words.h"

namespace tovalen::app {

namespace {

// Matching is one pass over each keyword; taking the new matches locks and rewrites a small file, which another
// program may hold for a moment. Both stay off the UI thread.
WatchFindings FindWatchedWords(int boardId, const boards::BoardOutcome& outcome, const WatchSetup& watch) {
    WatchFindings found;
    found.boardId = boardId;
    if (!watch.matcher || watch.matcher->Empty())
        return found;
    found.matches = watch.matcher->Matches(outcome.rows);
    if (found.matches.empty() || watch.stateFolder.empty())
        return found;
    found.date = watch::LocalDate(std::time(nullptr));
    watch::AnnouncedWords::Taken taken =
        watch::AnnouncedWords(watch.stateFolder).TakeNew(boardId, found.matches, found.date);
    found.fresh = std::move(taken.fresh);
    found.problem = std::move(taken.problem);
    return found;
}

} // namespace

BoardRefresher::BoardRefresher(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler)) {}

BoardRefresher::~BoardRefresher() {
    Stop();
}

std::uint64_t BoardRefresher::Start(int boardId, boards::FetchOptions options,
                                    std::shared_ptr<history::HistoryStore> history, WatchSetup watch) {
    Reap();
    // An older refresh is stale from now on: its result would be dropped, so its download ends here.
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->thread.request_stop();

    auto worker = std::make_unique<Worker>();
    Worker* self = worker.get();
    const std::uint64_t request = m_latest + 1;
    auto run = [this, self, boardId, request, options = std::move(options), history = std::move(history),
                watch = std::move(watch)](const std::stop_token& stop) mutable {
        // Nothing may escape a worker; out of memory here just means no result.
        try {
            options.stop = stop;
            boards::BoardOutcome fetched = boards::FetchBoard(boardId, options);
            // The trend from the history and the recording happen here, before delivery: the store may wait
            // for another program's lock, which the UI thread must never do. A stopped refresh is not a whole
            // picture of its board.
            std::string historyLine;
            if (history && !stop.stop_requested()) {
                history::ApplyTrend(*history, boardId, fetched,
                                    std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
                historyLine = history::RecordFetch(*history, boardId, fetched).message;
            }
            // A stopped refresh is dropped, so nothing of it is taken as announced.
            auto watched = std::make_shared<const WatchFindings>(
                stop.stop_requested() ? WatchFindings{} : FindWatchedWords(boardId, fetched, watch));
            auto outcome = std::make_shared<const boards::BoardOutcome>(std::move(fetched));
            // Stopped after its words were taken: they were never shown, so a later refresh may announce them.
            if (stop.stop_requested()) {
                if (!watched->fresh.empty())
                    watch::AnnouncedWords(watch.stateFolder).Forget(boardId, watched->fresh, watched->date);
            } else {
                // Queued to the refresher, which lives on the UI thread: the call is dropped with the refresher,
                // which in turn never goes away before this thread has ended.
                QMetaObject::invokeMethod(
                    this,
                    [this, request, outcome, watched, historyLine = std::move(historyLine)] {
                        Reap();
                        m_handler(request, *outcome, historyLine, *watched);
                    },
                    Qt::QueuedConnection);
            }
        } catch (const std::exception&) {
        }
        self->finished = true;
    };
    try {
        worker->thread = std::jthread(std::move(run));
    } catch (const std::system_error&) {
        return 0;
    }
    m_workers.push_back(std::move(worker));
    m_latest = request;
    return request;
}

void BoardRefresher::ForgetAnnounced(const WatchFindings& watched, const std::string& stateFolder) {
    if (watched.fresh.empty() || stateFolder.empty())
        return;
    Reap();
    auto worker = std::make_unique<Worker>();
    Worker* self = worker.get();
    // Not stopped by a close: the file's lock is waited for at most two seconds, and the record stays right.
    auto run = [self, boardId = watched.boardId, fresh = watched.fresh, date = watched.date,
                stateFolder](const std::stop_token&) {
        try {
            watch::AnnouncedWords(stateFolder).Forget(boardId, fresh, date);
        } catch (const std::exception&) {
        }
        self->finished = true;
    };
    try {
        worker->thread = std::jthread(std::move(run));
    } catch (const std::system_error&) {
        return;
    }
    m_workers.push_back(std::move(worker));
}

void BoardRefresher::Stop() {
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->thread.request_stop();
    // A jthread joins as it is destroyed.
    m_workers.clear();
}

void BoardRefresher::Reap() {
    m_workers.remove_if([](const std::unique_ptr<Worker>& worker) { return worker->finished.load(); });
}

} // namespace tovalen::app
