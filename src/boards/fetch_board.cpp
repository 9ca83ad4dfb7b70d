#include "boards/fetch_board.h"

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "boards/board_catalogue.h"
#include "boards/board_list.h"
#include "boards/fetch_board_testing.h"
#include "boards/today_board.h"
#include "http/web_request.h"
#include "http/web_request_testing.h"
#include "scrape/board_page_scraper.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "text/utf8.h"

namespace tovalen::boards {
namespace {

constexpr std::string_view NoSuccessorLine = "该榜单在今日的排行网站上已没有对应榜单";
constexpr std::string_view UnrecognisedLine = "排行网站的页面格式无法识别";
constexpr std::string_view HttpErrorPrefix = "下载失败：";

using Requester = std::function<std::string(const std::string& url, http::WebRequestOptions& options,
                                            http::WebRequestResult& result)>;

/// One request and everything it gave back.
struct Download {
    std::string page; ///< the page text (GBK), as the designed patterns read it
    http::WebRequestResult result;
};

Download Get(const Requester& request, const std::string& url, const FetchOptions& options) {
    http::WebRequestOptions requestOptions;
    requestOptions.timeoutSeconds = options.timeoutSeconds;
    requestOptions.proxy = options.proxy;
    requestOptions.proxyUser = options.proxyUser;
    requestOptions.proxyPassword = options.proxyPassword;
    Download download;
    download.page = request(url, requestOptions, download.result);
    return download;
}

std::string Utf8FromGbk(std::string_view gbk) {
    return text::Utf8FromUtf16(text::DecodeGbk(gbk));
}

// The request's own failure texts are numbered 700 to 713; a server's answer has a status below 600.
bool RequestFailed(const http::WebRequestResult& result) {
    const std::string& status = result.statusText;
    return status.size() >= 3 && status[0] == '7' && status.find_first_not_of("0123456789") == 3;
}

bool ServerRefused(const http::WebRequestResult& result) {
    const std::string& status = result.statusText;
    return status.size() >= 3 && (status[0] == '4' || status[0] == '5') && status.find_first_not_of("0123456789") == 3;
}

// The line that names a failed download (UTF-8); "" when the download went through. The request's own
// failure texts already say what failed; a server's refusal is named with its status.
std::string FailureLine(const http::WebRequestResult& result, bool countRefusals) {
    if (RequestFailed(result))
        return Utf8FromGbk(result.statusText);
    if (countRefusals && ServerRefused(result))
        return std::string(HttpErrorPrefix) + Utf8FromGbk(result.statusText);
    return {};
}

Trend TrendOfCell(const std::string& cell) {
    static const std::string up = text::Gbk("▲");
    static const std::string down = text::Gbk("▼");
    if (cell == up)
        return Trend::Up;
    if (cell == down)
        return Trend::Down;
    if (cell == "-")
        return Trend::Same;
    return Trend::None;
}

// The rows that the designed patterns left in the list, as values.
std::vector<BoardRow> RowsOfList(const RefreshBuffer& list) {
    static const std::string newMark = text::Gbk("新");
    std::vector<BoardRow> rows;
    rows.reserve(list.Rows().size());
    for (const RefreshBuffer::Row& cells : list.Rows()) {
        BoardRow row;
        row.rank = Utf8FromGbk(cells[0]);
        row.keyword = Utf8FromGbk(cells[1]);
        row.mark = cells[2] == newMark ? Mark::New : Mark::None;
        row.index = Utf8FromGbk(cells[3]);
        row.trend = TrendOfCell(cells[4]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The board of `tab` in today's JSON, when it has rows; a board of another tab is never taken for it.
std::optional<TodayBoard> TodayRows(std::string_view json, std::string_view tab) {
    std::optional<TodayBoard> board = ReadTodayBoard(json);
    if (!board || board->tab != tab || board->rows.empty())
        return std::nullopt;
    return board;
}

// The outcome of rows from today's site. The designed patterns found nothing on this page, so the list
// starts afresh; only an error message of theirs is kept.
BoardOutcome TodayOutcome(TodayBoard board, RowSource source, const RefreshBuffer& designed,
                          const http::WebRequestResult& download) {
    BoardOutcome outcome;
    AppendBoardRows(board.rows, outcome.list);
    for (const RefreshBuffer::Message& message : designed.Messages())
        outcome.list.ShowErrorMessage(message.text, message.caption);
    outcome.rows = std::move(board.rows);
    outcome.source = source;
    outcome.statusLine = FailureLine(download, source == RowSource::TodayEndpoint);
    outcome.siteUpdateTime = std::move(board.updateTime);
    outcome.tab = std::move(board.tab);
    return outcome;
}

// The designed list without its clipboard text: a page of today's site yields no rows for a known reason,
// and the user's clipboard is theirs.
RefreshBuffer WithoutClipboard(const RefreshBuffer& designed) {
    RefreshBuffer list;
    for (const RefreshBuffer::ColourCall& call : designed.ColourCalls())
        list.SetCellColour(call.row, call.column, call.textColour);
    for (const RefreshBuffer::Message& message : designed.Messages())
        list.ShowErrorMessage(message.text, message.caption);
    return list;
}

BoardOutcome Fetch(int boardId, const FetchOptions& options, const Requester& request) {
    const std::string_view tab = SuccessorTab(boardId);

    // 1. The board's own address and the designed patterns, exactly as ever.
    BoardOutcome outcome;
    const Download board = Get(request, BoardUrl(boardId, options.site.boardUrlPrefix), options);
    scrape::ScrapeBoardPage(board.page, outcome.list);
    if (!outcome.list.Rows().empty()) {
        outcome.rows = RowsOfList(outcome.list);
        outcome.source = RowSource::DesignedPage;
        outcome.statusLine = FailureLine(board.result, false);
        return outcome;
    }

    // 2. The page that came back (the old address may lead to today's board page) holds this board's list.
    const std::optional<std::string_view> island = FindDataIsland(board.result.responseBody);
    if (island && !tab.empty()) {
        if (std::optional<TodayBoard> today = TodayRows(*island, tab))
            return TodayOutcome(std::move(*today), RowSource::TodayIsland, outcome.list, board.result);
    }

    // 3. Today's endpoint for the board's successor.
    if (!tab.empty()) {
        const Download endpoint = Get(request, options.site.todayApiPrefix + std::string(tab), options);
        if (std::optional<TodayBoard> today = TodayRows(endpoint.result.responseBody, tab))
            return TodayOutcome(std::move(*today), RowSource::TodayEndpoint, outcome.list, endpoint.result);
        outcome.statusLine = FailureLine(endpoint.result, true);
        if (outcome.statusLine.empty())
            outcome.statusLine = UnrecognisedLine;
    } else {
        outcome.statusLine = FailureLine(board.result, false);
        if (outcome.statusLine.empty())
            outcome.statusLine = NoSuccessorLine;
    }

    // 4. No rows: what the designed patterns did stands, but neither a page of today's site nor the part
    // of a page that a failed download left is copied: the reason is known, and the clipboard is the user's.
    if (island || RequestFailed(board.result))
        outcome.list = WithoutClipboard(outcome.list);
    return outcome;
}

} // namespace

BoardOutcome FetchBoard(int boardId, const FetchOptions& options) {
    return Fetch(boardId, options,
                 [](const std::string& url, http::WebRequestOptions& requestOptions, http::WebRequestResult& result) {
                     return http::WebRequest(url, requestOptions, result);
                 });
}

namespace testing {

BoardOutcome FetchBoardTrustingCa(const std::string& caFile, int boardId, const FetchOptions& options) {
    return Fetch(
        boardId, options,
        [&caFile](const std::string& url, http::WebRequestOptions& requestOptions, http::WebRequestResult& result) {
            return http::testing::WebRequestTrustingCa(caFile, url, requestOptions, result);
        });
}

} // namespace testing
} // namespace tovalen::boards
