#include "boards/fetch_board.h"

#include <functional>

#include "boards/board_catalogue.h"
#include "boards/fetch_board_testing.h"
#include "http/web_request.h"
#include "http/web_request_testing.h"
#include "scrape/ranking_rows_scraper.h"
#include "scrape/trend_scraper.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "text/utf8.h"

namespace tovalen::boards {
namespace {

// One request with the fetch's time-out and proxy; everything else at the request's defaults.
using Requester = std::function<std::string(const std::string& url, http::WebRequestOptions& options,
                                            http::WebRequestResult& result)>;

std::string Utf8FromGbk(const std::string& gbk) {
    return text::Utf8FromUtf16(text::DecodeGbk(gbk));
}

Trend TrendOf(const std::string& cell) {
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

// The rows that the designed patterns left in the buffer, as values.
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
        row.trend = TrendOf(cells[4]);
        rows.push_back(std::move(row));
    }
    return rows;
}

BoardOutcome Fetch(int boardId, const FetchOptions& options, const Requester& request) {
    BoardOutcome outcome;
    http::WebRequestOptions requestOptions;
    requestOptions.timeoutSeconds = options.timeoutSeconds;
    requestOptions.proxy = options.proxy;
    requestOptions.proxyUser = options.proxyUser;
    requestOptions.proxyPassword = options.proxyPassword;
    http::WebRequestResult result;
    const std::string page = request(BoardUrl(boardId, options.site.boardUrlPrefix), requestOptions, result);
    scrape::ScrapeRankingRows(page, outcome.list);
    scrape::ScrapeTrends(page, outcome.list);
    outcome.rows = RowsOfList(outcome.list);
    if (!outcome.rows.empty())
        outcome.source = RowSource::DesignedPage;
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
