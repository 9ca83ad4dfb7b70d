#include "boards/fetch_board.h"

#include <chrono>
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

using Clock = std::chrono::steady_clock;

constexpr std::string_view NoSuccessorLine = "该榜单在今日的排行网站上已没有对应榜单";
constexpr std::string_view UnrecognisedLine = "排行网站的页面格式无法识别";
constexpr std::string_view HttpErrorPrefix = "下载失败：";
constexpr std::string_view RefusedLine = "排行网站返回错误";
constexpr std::string_view TooLargeLine = "排行网站的回答超过 16 MB，已拒绝";

/// The time-out of a request that the options leave at 0, as WebRequest takes it.
constexpr std::chrono::seconds DefaultTimeout{30};
/// The longest site message quoted in a status line, in bytes.
constexpr std::size_t MaxQuotedMessage = 200;

using Requester = std::function<std::string(const std::string& url, http::WebRequestOptions& options,
                                            http::WebRequestResult& result)>;

/// One request and everything it gave back.
struct Download {
    std::string page; ///< the page text (GBK), as the old site's patterns read it
    http::WebRequestResult result;
};

/// The settings that every request of one fetch shares.
struct Session {
    const FetchOptions& options;
    const Requester& request;
    /// Every request of the fetch ends by then, however many there are and however slowly a server trickles:
    /// twice the time-out from the start of the fetch, as one request's own deadline would be.
    Clock::time_point deadline;
};

Download Get(const Session& session, const std::string& url) {
    http::WebRequestOptions requestOptions;
    requestOptions.timeoutSeconds = session.options.timeoutSeconds;
    requestOptions.deadline = session.deadline;
    // A board is a few hundred KB at most; a larger answer would only cost memory (its JSON several times over).
    requestOptions.maxBodyBytes = MaxAnswerBytes;
    requestOptions.proxy = session.options.proxy;
    requestOptions.proxyUser = session.options.proxyUser;
    requestOptions.proxyPassword = session.options.proxyPassword;
    requestOptions.stop = session.options.stop;
    Download download;
    download.page = session.request(url, requestOptions, download.result);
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

// The line for an answer that the site marks as failed, quoting its message: at most MaxQuotedMessage bytes of
// it, cut before a character (UTF-8) and marked as cut.
std::string RefusalLine(std::string_view message) {
    if (message.empty())
        return std::string(RefusedLine);
    std::string line(RefusedLine);
    line += "：";
    if (message.size() <= MaxQuotedMessage)
        return line += message;
    std::size_t cut = MaxQuotedMessage;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
        --cut;
    line += message.substr(0, cut);
    return line += "…";
}

// The outcome of a fetch that ends without rows, saying why. Nothing of the page is copied: the reason is known.
BoardOutcome Failed(std::string statusLine, const PageEffects& oldPage) {
    BoardOutcome outcome;
    outcome.effects = oldPage;
    outcome.effects.clipboardText.reset();
    outcome.statusLine = std::move(statusLine);
    return outcome;
}

// The list of `successor` in today's JSON, when it has rows; a list of another tab or filter is never taken for
// it. `filtersNamed`: see IsListOf.
std::optional<TodayBoard> TodayRows(std::optional<TodayBoard> board, const Successor& successor, bool filtersNamed) {
    if (!board || board->rows.empty() || !IsListOf(*board, successor, filtersNamed))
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
    const Successor successor = SuccessorOf(boardId);
    // A stopped fetch says nothing: whoever stopped it no longer wants its result, and the download it cut
    // short is no failure of the site.
    const auto stopped = [&options] { return options.stop.stop_requested(); };
    if (stopped())
        return {};
    const Session session{options, request,
                          Clock::now() + 2 * (options.timeoutSeconds > 0 ? std::chrono::seconds(options.timeoutSeconds)
                                                                         : DefaultTimeout)};

    // 1. The board's own address and the old site's patterns, exactly as ever.
    BoardOutcome outcome;
    const Download board = Get(session, BoardUrl(boardId, options.site.boardUrlPrefix));
    if (stopped())
        return {};
    if (board.result.bodyTooLarge)
        return Failed(std::string(TooLargeLine), {});
    RowCollector page;
    scrape::ScrapeBoardPage(board.page, page);
    outcome.effects = page.Effects();
    if (!page.Rows().empty()) {
        outcome.rows = page.TakeRows();
        outcome.source = RowSource::OldSitePage;
        outcome.statusLine = FailureLine(board.result, false);
        return outcome;
    }

    // 2. The page that came back (the old address may lead to today's board page) holds this board's list. The
    // old address of a filtered board may lead to the page of the whole list: only an island that names the
    // board's filters is taken for it.
    const std::optional<std::string_view> island = FindDataIsland(board.result.responseBody);
    if (island && successor.Exists()) {
        if (std::optional<TodayBoard> today = TodayRows(ReadTodayBoard(*island), successor, true))
            return TodayOutcome(std::move(*today), RowSource::TodayIsland, outcome.effects, board.result);
    }

    // 3. Today's endpoint for the board's successor, asked with its filters. When the old address used up the
    // fetch's time, its failure is the answer: the endpoint would fail at once for want of time.
    if (successor.Exists() && !(RequestFailed(board.result) && Clock::now() >= session.deadline)) {
        if (stopped())
            return {};
        const Download endpoint = Get(session, TodayEndpointUrl(options.site.todayApiPrefix, successor));
        if (stopped())
            return {};
        if (endpoint.result.bodyTooLarge)
            return Failed(std::string(TooLargeLine), outcome.effects);
        std::optional<TodayBoard> answer = ReadTodayBoard(endpoint.result.responseBody);
        if (answer && answer->refused)
            return Failed(RefusalLine(answer->errorMessage), outcome.effects);
        if (std::optional<TodayBoard> today = TodayRows(std::move(answer), successor, false))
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
