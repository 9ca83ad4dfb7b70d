#include "boards/fetch_board.h"

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "boards/board_catalogue.h"
#include "boards/fetch_board_testing.h"
#include "boards/today_board.h"
#include "http/web_request.h"
#include "http/web_request_testing.h"
#include "scrape/board_page_scraper.h"
#include "text/gbk_codec.h"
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
    std::string page; ///< the page text (GBK), as the old site's patterns read it
    http::WebRequestResult result;
};

Download Get(const Requester& request, const std::string& url, const FetchOptions& options) {
    http::WebRequestOptions requestOptions;
    requestOptions.timeoutSeconds = options.timeoutSeconds;
    requestOptions.proxy = options.proxy;
    requestOptions.proxyUser = options.proxyUser;
    requestOptions.proxyPassword = options.proxyPassword;
    requestOptions.stop = options.stop;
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

// The board of `tab` in today's JSON, when it has rows; a board of another tab is never taken for it.
std::optional<TodayBoard> TodayRows(std::string_view json, std::string_view tab) {
    std::optional<TodayBoard> board = ReadTodayBoard(json);
    if (!board || board->tab != tab || board->rows.empty())
        return std::nullopt;
    return board;
}

// The outcome of rows from today's site. The old site's patterns found nothing on this page, so the list
// starts afresh; only an error message of theirs is kept.
BoardOutcome TodayOutcome(TodayBoard board, RowSource source, const PageEffects& oldPage,
                          const http::WebRequestResult& download) {
    BoardOutcome outcome;
    outcome.rows = std::move(board.rows);
    outcome.effects.messages = oldPage.messages;
    outcome.source = source;
    outcome.statusLine = FailureLine(download, source == RowSource::TodayEndpoint);
    outcome.siteUpdateTime = std::move(board.updateTime);
    outcome.tab = std::move(board.tab);
    return outcome;
}

BoardOutcome Fetch(int boardId, const FetchOptions& options, const Requester& request) {
    const std::string_view tab = SuccessorTab(boardId);
    // A stopped fetch says nothing: whoever stopped it no longer wants its result, and the download it cut
    // short is no failure of the site.
    const auto stopped = [&options] { return options.stop.stop_requested(); };
    if (stopped())
        return {};

    // 1. The board's own address and the old site's patterns, exactly as ever.
    BoardOutcome outcome;
    const Download board = Get(request, BoardUrl(boardId, options.site.boardUrlPrefix), options);
    if (stopped())
        return {};
    RowCollector page;
    scrape::ScrapeBoardPage(board.page, page);
    outcome.effects = page.Effects();
    if (!page.Rows().empty()) {
        outcome.rows = page.TakeRows();
        outcome.source = RowSource::OldSitePage;
        outcome.statusLine = FailureLine(board.result, false);
        return outcome;
    }

    // 2. The page that came back (the old address may lead to today's board page) holds this board's list.
    const std::optional<std::string_view> island = FindDataIsland(board.result.responseBody);
    if (island && !tab.empty()) {
        if (std::optional<TodayBoard> today = TodayRows(*island, tab))
            return TodayOutcome(std::move(*today), RowSource::TodayIsland, outcome.effects, board.result);
    }

    // 3. Today's endpoint for the board's successor.
    if (!tab.empty()) {
        if (stopped())
            return {};
        const Download endpoint = Get(request, options.site.todayApiPrefix + std::string(tab), options);
        if (stopped())
            return {};
        if (std::optional<TodayBoard> today = TodayRows(endpoint.result.responseBody, tab))
            return TodayOutcome(std::move(*today), RowSource::TodayEndpoint, outcome.effects, endpoint.result);
        outcome.statusLine = FailureLine(endpoint.result, true);
        if (outcome.statusLine.empty())
            outcome.statusLine = UnrecognisedLine;
    } else {
        outcome.statusLine = FailureLine(board.result, false);
        if (outcome.statusLine.empty())
            outcome.statusLine = NoSuccessorLine;
    }

    // 4. No rows: what the old site's patterns did stands, but neither a page of today's site nor the part
    // of a page that a failed download left is copied: the reason is known, and the clipboard is the user's.
    if (island || RequestFailed(board.result))
        outcome.effects.clipboardText.reset();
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
