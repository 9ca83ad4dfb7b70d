#pragma once
// Refreshing boards off the UI thread, on worker threads that the refresher owns and joins.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QObject>

#include "boards/fetch_board.h"
#include "watch/watch_matcher.h"

namespace tovalen::history {
class HistoryStore;
}

namespace tovalen::app {

/// What a refresh is to do with the watch list: find `matcher`'s words in the rows, and take the ones not yet
/// announced today from the record of announced words in `stateFolder`. Nothing is matched without a matcher
/// (or with an empty one), and nothing is taken without a folder.
struct WatchSetup {
    std::shared_ptr<const watch::WatchMatcher> matcher;
    std::string stateFolder;
};

/// What the watch list found in a refresh's rows, worked out on its worker.
struct WatchFindings {
    int boardId = 0;
    /// Every (row, word) match, rows counted in the refresh's rows.
    std::vector<watch::Match> matches;
    /// The matches whose word was not yet announced today on the board; they are now recorded as announced.
    std::vector<watch::Match> fresh;
    /// The local date `fresh` was recorded under, for taking it back (BoardRefresher::ForgetAnnounced).
    std::string date;
    /// Empty, or why the record of announced words could not be kept (then `fresh` is empty).
    std::string problem;
};

/// Runs each refresh of a board on a worker thread of its own: fetch, record in the history, match the watch
/// list and take its new matches, then hand the outcome to the UI thread through one queued call. Starting a refresh
/// makes every earlier one stale and stops its download; Stop() (and the destructor) stops every worker and joins it.
/// Use it on the UI thread.
class BoardRefresher final : public QObject {
    Q_OBJECT
public:
    /// Runs on the UI thread for each refresh that finished without being stopped; `historyLine` is what
    /// recording it had to say (unavailable, busy, a failed write), or ""; `watched` what the watch list found.
    using Handler = std::function<void(std::uint64_t request, const boards::BoardOutcome& outcome,
                                       const std::string& historyLine, const WatchFindings& watched)>;

    BoardRefresher(Handler handler, QObject* parent = nullptr);
    ~BoardRefresher() override;

    /// Starts a refresh of `boardId` and returns its request number; refreshes record into `history` when
    /// it is set, and are matched against the watch list as `watch` says. Nothing starts (and 0 is returned) when
    /// no thread can be created.
    std::uint64_t Start(int boardId, boards::FetchOptions options, std::shared_ptr<history::HistoryStore> history,
                        WatchSetup watch = {});
    /// Takes back, on a worker, what a refresh recorded as announced (`watched.fresh`) when it could not be
    /// shown after all, so that a later refresh announces it again. The record's lock may be held by another
    /// program for a moment, which the UI thread must not wait for.
    void ForgetAnnounced(const WatchFindings& watched, const std::string& stateFolder);
    /// The number of the latest refresh started; results of any other number are stale.
    std::uint64_t Latest() const { return m_latest; }
    /// Stops every running refresh and waits for its worker to end; none of them is delivered.
    void Stop();
    /// Workers not yet joined: running, or finished and waiting for the next Start or delivery to reap them.
    std::size_t Workers() const { return m_workers.size(); }

private:
    struct Worker {
        std::jthread thread;
        std::atomic<bool> finished = false;
    };
    /// Joins the workers that have finished.
    void Reap();

    Handler m_handler;
    std::uint64_t m_latest = 0;
    std::list<std::unique_ptr<Worker>> m_workers;
};

} // namespace tovalen::app
