#pragma once
// The refresh of one board as a short sequence of sources: the board's page on the old site read by its
// patterns, then the data island of the page that came back, then the JSON endpoint of today's ranking site.
// The window's worker and the command line share it; it knows nothing of Qt.

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "boards/board_row.h"
#include "boards/row_collector.h"
#include "boards/site_addresses.h"

namespace tovalen::boards {

/// The inputs of a fetch beyond the board.
struct FetchOptions {
    SiteAddresses site;
    /// The web request's own meaning (0 or less: 30 s). It also bounds the whole fetch: every request of it
    /// ends at the latest twice this long after the fetch began, whatever the servers do.
    int timeoutSeconds = 0;
    std::string proxy, proxyUser, proxyPassword;
    /// Checked between the steps of the fetch: once a stop is requested, no further request starts.
    std::stop_token stop;
};

/// Everything one fetch of a board produced.
struct BoardOutcome {
    std::vector<BoardRow> rows;
    RowSource source = RowSource::None;
    /// One short Chinese line (UTF-8) saying why there are no rows, or that the download failed although
    /// some rows arrived; empty when there is nothing to say.
    std::string statusLine;
    /// Today's site's update time (Unix seconds as text), or "".
    std::string siteUpdateTime;
    /// The successor tab that served the rows, or "".
    std::string tab;
    /// What the old site's page asked for beyond its rows.
    PageEffects effects;
};

/// The most bytes one answer of a board may have (16 MiB); a larger one is refused without rows, and its
/// download ends there.
inline constexpr std::size_t MaxAnswerBytes = std::size_t{16} << 20;

/// Fetches the board and turns it into rows. Blocking; safe on any thread. A fetch stopped through
/// `options.stop` gives an outcome without rows, effects or status line. An answer of today's site that says
/// it failed (`"success": false`), or one larger than MaxAnswerBytes, ends the fetch without rows.
BoardOutcome FetchBoard(int boardId, const FetchOptions& options);

} // namespace tovalen::boards
