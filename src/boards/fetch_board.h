#pragma once
// The refresh of one board as a short sequence of sources: the board's own page read by the designed
// patterns, then the data island of the page that came back, then the JSON endpoint of today's ranking
// site. The window's worker and the command line share it; it knows nothing of Qt.

#include <string>
#include <vector>

#include "boards/board_row.h"
#include "boards/refresh_buffer.h"

namespace tovalen::boards {

/// Where the boards are fetched from. The defaults are the real site; tests and mirrors override them.
struct SiteAddresses {
    std::string boardUrlPrefix = "http://top.baidu.com/buzz?b=";
    std::string todayApiPrefix = "https://top.baidu.com/api/board?platform=pc&tab=";
};

/// The inputs of a fetch beyond the board.
struct FetchOptions {
    SiteAddresses site;
    int timeoutSeconds = 0; ///< the web request's own meaning (0 or less: 30 s)
    std::string proxy, proxyUser, proxyPassword;
};

/// Everything one fetch of a board produced.
struct BoardOutcome {
    /// What the window applies: cells (GBK, or GB18030 for today's text), colour calls, clipboard text and
    /// messages.
    RefreshBuffer list;
    /// The same rows as UTF-8 values.
    std::vector<BoardRow> rows;
    RowSource source = RowSource::None;
    /// One short Chinese line (UTF-8) saying why there are no rows, or that the download failed although
    /// some rows arrived; empty when there is nothing to say.
    std::string statusLine;
    /// Today's site's update time (Unix seconds as text), or "".
    std::string siteUpdateTime;
    /// The successor tab that served the rows, or "".
    std::string tab;
};

/// Fetches the board and turns it into rows. Blocking; safe on any thread.
BoardOutcome FetchBoard(int boardId, const FetchOptions& options);

} // namespace tovalen::boards
