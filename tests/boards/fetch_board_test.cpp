#include "boards/fetch_board.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "boards/board_catalogue.h"
#include "boards/fetch_board_testing.h"
#include "boards/site_addresses.h"
#include "boards/today_board.h"
#include "support/closed_port.h"
#include "support/http_test_server.h"
#include "support/raw_test_server.h"
#include "support/test_certificates.h"
#include "text/gbk_codec.h"
#include "text/utf8.h"
#include "today_fixtures.h"

namespace tovalen::boards {
namespace {

using namespace std::chrono_literals;
using testsupport::ClosedPort;
using testsupport::ExpectedShownRows;
using testsupport::FixturePage;
using testsupport::HttpTestServer;
using testsupport::RawConnection;
using testsupport::RawTestServer;
using testsupport::ShownRows;
using testsupport::TestCertificates;

constexpr int RealtimeBoard = 1;
constexpr int MovieBoard = 26;   // 电影/全部, successor "movie"
constexpr int PeopleBoard = 258; // 热点人物, no successor
constexpr int TodayBoard = 341;  // 今日热点, no successor

const std::string NoSuccessor = "该榜单在今日的排行网站上已没有对应榜单";
const std::string Unrecognised = "排行网站的页面格式无法识别";

// One answer of a server: a status with a body, or a redirect.
struct Answer {
    Answer(int status = 200, std::string body = {}, std::string contentType = "text/html; charset=utf-8",
           std::string location = {})
        : status(status)
        , body(std::move(body))
        , contentType(std::move(contentType))
        , location(std::move(location)) {}
    int status;
    std::string body;
    std::string contentType;
    std::string location;
};

// Today's site on loopback: the old board addresses (/buzz?b=N) and whatever the test puts at a path, over
// plain HTTP or HTTPS with the test CA. Unknown paths get 404.
class Site {
public:
    explicit Site(bool secure)
        : server(secure ? HttpTestServer(TestCertificates::Get().serverCertFile, TestCertificates::Get().serverKeyFile)
                        : HttpTestServer()) {
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            const auto answer = m_answers.find(request.target);
            if (answer == m_answers.end()) {
                response.status = 404;
                return;
            }
            response.status = answer->second.status;
            if (!answer->second.location.empty())
                response.set_header("Location", answer->second.location);
            response.set_content(answer->second.body, answer->second.contentType);
        };
        server.Routes().Get(".*", handler);
        m_started = server.Start();
    }

    bool Started() const { return m_started; }
    void Set(const std::string& target, Answer answer) {
        std::lock_guard lock(m_mutex);
        m_answers[target] = std::move(answer);
    }
    std::string Url(const std::string& target) const { return server.Url(target); }
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& request : server.Requests())
            targets.push_back(request.target);
        return targets;
    }

    HttpTestServer server;

private:
    std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    bool m_started = false;
};

// One of the request's own failure texts, numbered 700 to 713.
auto RequestFailure() {
    return ::testing::MatchesRegex("7(0[0-9]|1[0-3]) .+!");
}

std::string Endpoint(const std::string& tab) {
    return "/api/board?platform=pc&tab=" + tab;
}

// The endpoint's target for a board: its tab, and its filters as the percent-encoded `tag`.
std::string EndpointFor(int boardId) {
    return TodayEndpointUrl(Endpoint(""), SuccessorOf(boardId));
}

// A page of today's site whose island is `json`.
std::string IslandPage(const std::string& json) {
    return "<html><body><div id=\"sanRoot\"></div><!--s-data:" + json + "--></body></html>";
}

FetchOptions OptionsFor(const Site& boards, const Site& today) {
    FetchOptions options;
    options.site.boardUrlPrefix = boards.Url("/buzz?b=");
    options.site.todayApiPrefix = today.Url(Endpoint(""));
    return options;
}

BoardOutcome Fetch(int boardId, const FetchOptions& options) {
    return testing::FetchBoardTrustingCa(TestCertificates::Get().caFile, boardId, options);
}

class FetchBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestCertificates::Get().valid)
            GTEST_SKIP() << "openssl could not make the test certificates";
        ASSERT_TRUE(m_old.Started());
        ASSERT_TRUE(m_today.Started());
    }
    // The old site over plain HTTP, today's site over HTTPS, as the real ones are.
    Site m_old{false};
    Site m_today{true};
};

// The old address leads to today's board page over verified HTTPS: its island has the rows, and no
// further request is made.
TEST_F(FetchBoardTest, OldAddressRedirectsToTodaysBoardPage) {
    m_old.Set("/buzz?b=1", {302, "", "text/html", m_today.Url("/board?tab=realtime")});
    m_today.Set("/board?tab=realtime", {200, FixturePage("today-board-realtime.html")});

    const BoardOutcome outcome = Fetch(RealtimeBoard, OptionsFor(m_old, m_today));
    EXPECT_EQ(outcome.source, RowSource::TodayIsland);
    EXPECT_EQ(outcome.tab, "realtime");
    EXPECT_EQ(outcome.siteUpdateTime, "1718000000");
    EXPECT_EQ(outcome.statusLine, "");
    EXPECT_EQ(ShownRows(outcome.rows), ExpectedShownRows("today-realtime.expected.tsv"));
    EXPECT_FALSE(outcome.effects.clipboardText); // the page of today's site is not copied
    EXPECT_EQ(m_today.Targets(), std::vector<std::string>{"/board?tab=realtime"});
}

// The endpoint is asked when the old address answers 404, is unreachable, or serves an island of another
// board; the rows are always the board's own.
TEST_F(FetchBoardTest, EndpointServesTheBoardsSuccessor) {
    struct Case {
        const char* name;
        int boardId;
        std::string tab;
        std::string json;
        std::string expected;
        bool oldSiteUp = true;
        Answer oldAnswer;
    };
    const Case cases[] = {
        {"404", MovieBoard, "movie", "today-movie.json", "today-movie.expected.tsv", true, {404, "Not here"}},
        {"unreachable", MovieBoard, "movie", "today-movie.json", "today-movie.expected.tsv", false, {}},
        {"island of another tab",
         MovieBoard,
         "movie",
         "today-movie.json",
         "today-movie.expected.tsv",
         true,
         {200, FixturePage("today-board-realtime.html")}},
        {"mobile layout",
         RealtimeBoard,
         "realtime",
         "today-realtime-mobile.json",
         "today-realtime-mobile.expected.tsv",
         true,
         {404, ""}},
        {"a sponsored entry at position 3",
         RealtimeBoard,
         "realtime",
         "today-realtime-sponsored.json",
         "today-realtime.expected.tsv",
         true,
         {404, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site old(false);
        Site today(true);
        old.Set("/buzz?b=" + std::to_string(c.boardId), c.oldAnswer);
        today.Set(Endpoint(c.tab), {200, FixturePage(c.json), "application/json"});
        FetchOptions options = OptionsFor(old, today);
        if (!c.oldSiteUp)
            options.site.boardUrlPrefix = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/buzz?b=";

        const BoardOutcome outcome = Fetch(c.boardId, options);
        EXPECT_EQ(outcome.source, RowSource::TodayEndpoint);
        EXPECT_EQ(outcome.tab, c.tab);
        EXPECT_EQ(outcome.statusLine, "");
        EXPECT_EQ(ShownRows(outcome.rows), ExpectedShownRows(c.expected));
        EXPECT_FALSE(outcome.effects.clipboardText);
        ASSERT_EQ(today.server.Requests().size(), 1u);
        const auto request = today.server.LastRequest();
        EXPECT_EQ(request.target, Endpoint(c.tab));
        EXPECT_NE(request.Header("User-Agent").find("Mozilla"), std::string::npos); // a desktop browser's
    }
}

// The old site's page and patterns come first: a page with rows ends the refresh there.
TEST_F(FetchBoardTest, OldSitePageComesFirst) {
    m_old.Set("/buzz?b=1", {200, FixturePage("board-realistic.html"), "text/html; charset=gbk"});
    m_today.Set(Endpoint("realtime"), {200, FixturePage("today-realtime.json"), "application/json"});

    const BoardOutcome outcome = Fetch(RealtimeBoard, OptionsFor(m_old, m_today));
    EXPECT_EQ(outcome.source, RowSource::OldSitePage);
    EXPECT_EQ(outcome.tab, "");
    EXPECT_EQ(outcome.statusLine, "");
    EXPECT_GE(outcome.rows.size(), 10u);
    EXPECT_EQ(outcome.effects, PageEffects{}) << "the rows explain every colour, and nothing is copied";
    EXPECT_TRUE(m_today.Targets().empty());
}

// No rows: one clear line says why, nothing crashes, and the clipboard takes the page only when it is
// not a page of today's site.
TEST_F(FetchBoardTest, NoRowsSaysWhy) {
    const std::string islandPage = FixturePage("today-board-realtime.html");
    const std::string json = FixturePage("today-realtime.json");
    const std::string otherPage = "<html><head><meta charset=\"utf-8\"></head><body>页面已迁移</body></html>";
    struct Case {
        const char* name;
        int boardId;
        Answer oldAnswer;
        std::optional<Answer> endpoint;
        std::string statusLine;
        std::optional<std::string> clipboard;
        bool endpointAsked;
    };
    const Case cases[] = {
        {"island of another board, no successor", PeopleBoard, {200, islandPage}, {}, NoSuccessor, {}, false},
        {"another page, no successor", TodayBoard, {200, otherPage}, {}, NoSuccessor, otherPage, false},
        {"404, no successor", TodayBoard, {404, ""}, {}, NoSuccessor, {}, false},
        {"island cut short, endpoint cut short",
         RealtimeBoard,
         {200, islandPage.substr(0, islandPage.size() / 2)},
         Answer{200, json.substr(0, json.size() / 2), "application/json"},
         Unrecognised,
         {},
         true},
        {"island of another tab, endpoint not JSON",
         MovieBoard,
         {200, islandPage},
         Answer{200, "<html>busy</html>"},
         Unrecognised,
         {},
         true},
        {"another page, endpoint without the board's rows",
         RealtimeBoard,
         {200, otherPage},
         Answer{200, R"({"data":{"cards":[{"typeName":"realtime","content":[]}]}})", "application/json"},
         Unrecognised,
         otherPage,
         true},
        {"endpoint of another tab",
         MovieBoard,
         {404, ""},
         Answer{200, json, "application/json"},
         Unrecognised,
         {},
         true},
        {"endpoint 404", RealtimeBoard, {404, ""}, {}, "下载失败：404 Not Found", {}, true},
        {"endpoint 503", RealtimeBoard, {404, ""}, Answer{503, "busy"}, "下载失败：503 Service Unavailable", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site old(false);
        Site today(true);
        old.Set("/buzz?b=" + std::to_string(c.boardId), c.oldAnswer);
        if (c.endpoint)
            today.Set(EndpointFor(c.boardId), *c.endpoint);

        const BoardOutcome outcome = Fetch(c.boardId, OptionsFor(old, today));
        EXPECT_EQ(outcome.source, RowSource::None);
        EXPECT_TRUE(outcome.rows.empty());
        EXPECT_EQ(outcome.statusLine, c.statusLine);
        EXPECT_EQ(outcome.effects.clipboardText.has_value(), c.clipboard.has_value());
        if (c.clipboard && outcome.effects.clipboardText) {
            EXPECT_EQ(text::Utf8FromUtf16(text::DecodeGbk(*outcome.effects.clipboardText)), *c.clipboard);
        }
        EXPECT_EQ(!today.Targets().empty(), c.endpointAsked);
    }
}

// A filtered board takes only the list of its own filter: from the endpoint, asked with that filter, unless the
// answer names another; from the page behind its old address only when that page names the filter, as the page
// of the whole list may be what the old address leads to.
TEST_F(FetchBoardTest, FilteredBoardsTakeOnlyTheirOwnList) {
    constexpr int RomanceFilms = 338; // 电影/爱情: movie, category 爱情
    constexpr int KoreanSeries = 453; // 电视剧/韩剧: teleplay, country 韩国
    const std::string romance = FixturePage("today-movie-romance.json");
    const std::string comedy = FixturePage("today-movie-comedy.json");
    const std::string unnamed = FixturePage("today-movie.json"); // names no filters
    const std::string wholePage = FixturePage("today-board-movie.html");
    const std::string whole(FindDataIsland(wholePage).value_or("")); // names 全部类型 and 全部地区
    struct Case {
        const char* name;
        int boardId;
        Answer oldAnswer;
        std::optional<std::string> endpoint;
        RowSource source;
        std::string expected; ///< the rows' fixture, or the status line when there are none
    };
    const Case cases[] = {
        {"the endpoint's list of the filter",
         RomanceFilms,
         {404},
         romance,
         RowSource::TodayEndpoint,
         "today-movie-romance.expected.tsv"},
        {"the endpoint's list of another filter", RomanceFilms, {404}, comedy, RowSource::None, Unrecognised},
        {"the endpoint's whole list", RomanceFilms, {404}, whole, RowSource::None, Unrecognised},
        {"the endpoint's list naming no filters",
         RomanceFilms,
         {404},
         unnamed,
         RowSource::TodayEndpoint,
         "today-movie.expected.tsv"},
        {"the page of the whole list",
         RomanceFilms,
         {200, wholePage},
         romance,
         RowSource::TodayEndpoint,
         "today-movie-romance.expected.tsv"},
        {"the page of the whole list, nothing else",
         RomanceFilms,
         {200, wholePage},
         std::nullopt,
         RowSource::None,
         "下载失败：404 Not Found"},
        {"a page naming no filters",
         RomanceFilms,
         {200, IslandPage(unnamed)},
         romance,
         RowSource::TodayEndpoint,
         "today-movie-romance.expected.tsv"},
        {"a page of the filter",
         RomanceFilms,
         {200, IslandPage(romance)},
         std::nullopt,
         RowSource::TodayIsland,
         "today-movie-romance.expected.tsv"},
        {"a page of another filter",
         RomanceFilms,
         {200, IslandPage(comedy)},
         romance,
         RowSource::TodayEndpoint,
         "today-movie-romance.expected.tsv"},
        {"the whole board, the page of the whole list",
         MovieBoard,
         {200, wholePage},
         std::nullopt,
         RowSource::TodayIsland,
         "today-movie.expected.tsv"},
        {"the whole board, a filtered list", MovieBoard, {404}, romance, RowSource::None, Unrecognised},
        {"a country",
         KoreanSeries,
         {404},
         FixturePage("today-teleplay-korea.json"),
         RowSource::TodayEndpoint,
         "today-teleplay-korea.expected.tsv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site old(false);
        Site today(true);
        old.Set("/buzz?b=" + std::to_string(c.boardId), c.oldAnswer);
        if (c.endpoint)
            today.Set(EndpointFor(c.boardId), {200, *c.endpoint, "application/json"});

        const BoardOutcome outcome = Fetch(c.boardId, OptionsFor(old, today));
        EXPECT_EQ(outcome.source, c.source);
        if (c.source == RowSource::None) {
            EXPECT_TRUE(outcome.rows.empty());
            EXPECT_EQ(outcome.statusLine, c.expected);
        } else {
            EXPECT_EQ(outcome.statusLine, "");
            EXPECT_EQ(ShownRows(outcome.rows), ExpectedShownRows(c.expected));
        }
        EXPECT_FALSE(outcome.effects.clipboardText);
        const std::vector<std::string> asked = today.Targets();
        EXPECT_EQ(asked, c.source == RowSource::TodayIsland ? std::vector<std::string>{}
                                                            : std::vector<std::string>{EndpointFor(c.boardId)});
    }
    EXPECT_EQ(EndpointFor(RomanceFilms), Endpoint("movie&tag=%7B%22category%22%3A%22%E7%88%B1%E6%83%85%22%7D"));
}

// An answer that says it failed ("success": false) is a failure whatever it holds besides: no rows, and the
// line quotes the site's message, cut when it is long. A page behind the old address that says so is passed by.
TEST_F(FetchBoardTest, AnswersMarkedAsFailedGiveNoRows) {
    const std::string list = R"("data":{"cards":[{"typeName":"realtime","content":[{"word":"a","index":0}]}]})";
    std::string longMessage;
    for (int i = 0; i < 100; ++i)
        longMessage += "错";
    struct Case {
        const char* name;
        Answer oldAnswer;
        Answer endpoint;
        std::string statusLine; ///< "" when the endpoint's rows are shown
    };
    const Case cases[] = {
        {"a message and a list",
         {404},
         {200, R"({"success":false,"error":{"code":40001,"message":"参数错误"},)" + list + "}", "application/json"},
         "排行网站返回错误：参数错误"},
        {"no message", {404}, {200, R"({"success":false,"error":{}})", "application/json"}, "排行网站返回错误"},
        {"no error at all", {404}, {200, R"({"success":false})", "application/json"}, "排行网站返回错误"},
        {"with a server error",
         {404},
         {500, R"({"success":false,"error":{"message":"busy"}})", "application/json"},
         "排行网站返回错误：busy"},
        {"a long message",
         {404},
         {200, R"({"success":false,"error":{"message":")" + longMessage + R"("}})", "application/json"},
         "排行网站返回错误：" + longMessage.substr(0, 66 * 3) + "…"},
        {"a page marked as failed",
         {200, IslandPage(R"({"success":false,)" + list + "}")},
         {200, FixturePage("today-realtime.json"), "application/json"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site old(false);
        Site today(true);
        old.Set("/buzz?b=1", c.oldAnswer);
        today.Set(Endpoint("realtime"), c.endpoint);

        const BoardOutcome outcome = Fetch(RealtimeBoard, OptionsFor(old, today));
        EXPECT_EQ(outcome.statusLine, c.statusLine);
        EXPECT_EQ(outcome.rows.empty(), !c.statusLine.empty());
        EXPECT_EQ(outcome.source, c.statusLine.empty() ? RowSource::TodayEndpoint : RowSource::None);
        EXPECT_FALSE(outcome.effects.clipboardText);
        EXPECT_EQ(today.Targets().size(), 1u);
    }
}

// An answer of up to 16 MiB is read; one byte more is refused in one line, and the fetch ends there.
TEST_F(FetchBoardTest, AnswersOver16MiBAreRefused) {
    const std::string TooLarge = "排行网站的回答超过 16 MB，已拒绝";
    const auto padded = [](std::string text, std::size_t size) {
        text.resize(size, ' '); // white space after the JSON, or inside the page
        return text;
    };
    const std::string json = FixturePage("today-realtime.json");
    const std::string page = "<html><body>moved</body></html>";
    struct Case {
        const char* name;
        Answer oldAnswer;
        std::string endpoint;
        std::string statusLine; ///< "" when the endpoint's rows are shown
        bool endpointAsked;
    };
    const Case cases[] = {
        {"an answer of 16 MiB", {404}, padded(json, MaxAnswerBytes), "", true},
        {"an answer of 16 MiB and a byte", {404}, padded(json, MaxAnswerBytes + 1), TooLarge, true},
        {"a page of 16 MiB", {200, padded(page, MaxAnswerBytes)}, json, "", true},
        {"a page of 16 MiB and a byte", {200, padded(page, MaxAnswerBytes + 1)}, json, TooLarge, false},
        {"a page of today's site of 16 MiB and a byte",
         {200, padded(IslandPage(json), MaxAnswerBytes + 1)},
         json,
         TooLarge,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site old(false);
        Site today(true);
        old.Set("/buzz?b=1", c.oldAnswer);
        today.Set(Endpoint("realtime"), {200, c.endpoint, "application/json"});

        const BoardOutcome outcome = Fetch(RealtimeBoard, OptionsFor(old, today));
        EXPECT_EQ(outcome.statusLine, c.statusLine);
        EXPECT_EQ(outcome.source, c.statusLine.empty() ? RowSource::TodayEndpoint : RowSource::None);
        if (c.statusLine.empty()) {
            EXPECT_EQ(ShownRows(outcome.rows), ExpectedShownRows("today-realtime.expected.tsv"));
        } else {
            EXPECT_TRUE(outcome.rows.empty());
        }
        EXPECT_FALSE(outcome.effects.clipboardText);
        EXPECT_EQ(!today.Targets().empty(), c.endpointAsked);
    }
}

// One deadline, twice the time-out from the start, holds for all the requests of a fetch: servers that trickle
// a byte or a header line a second, never still for the whole time-out, cannot stretch it, one after the other.
// The line is the failure of the step that ran out of time; when the old address used the time up, the endpoint
// is not asked.
TEST_F(FetchBoardTest, OneDeadlineForTheWholeFetch) {
    const auto trickleBody = [](RawConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n");
        while (c.Send("x") && c.Pause(1s)) {
        }
    };
    const auto trickleHeaders = [](RawConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\n");
        for (int i = 0; c.Send("X-Drip-" + std::to_string(i) + ": 1\r\n") && c.Pause(1s); ++i) {
        }
    };
    // A 404 whose header lines take three of the fetch's four seconds: with a deadline of its own, the endpoint
    // would have four more.
    const auto slow404 = [](RawConnection& c) {
        c.Send("HTTP/1.1 404 Not Found\r\n");
        for (int i = 0; i < 3 && c.Pause(1s); ++i)
            c.Send("X-Drip-" + std::to_string(i) + ": 1\r\n");
        c.Send("Content-Length: 0\r\n\r\n");
    };
    struct Case {
        const char* name;
        RawTestServer::Script old;
        RawTestServer::Script endpoint;
        std::string statusLine;
        int endpointConnections;
    };
    const Case cases[] = {
        {"the old address trickles its body", trickleBody, trickleBody, "713 读取数据失败!", 0},
        {"a slow 404, then the endpoint trickles its body", slow404, trickleBody, "713 读取数据失败!", 1},
        {"a slow 404, then the endpoint trickles its header lines", slow404, trickleHeaders, "712 服务器未响应!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawTestServer old(c.old);
        RawTestServer endpoint(c.endpoint);
        ASSERT_TRUE(old.Listening());
        ASSERT_TRUE(endpoint.Listening());
        FetchOptions options;
        options.site.boardUrlPrefix = old.Url("/buzz?b=");
        options.site.todayApiPrefix = endpoint.Url(Endpoint(""));
        options.timeoutSeconds = 2;

        const auto start = std::chrono::steady_clock::now();
        const BoardOutcome outcome = Fetch(RealtimeBoard, options);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 4s);
        EXPECT_LT(took, 5s) << "twice the time-out, and a second to spare";
        EXPECT_EQ(outcome.statusLine, c.statusLine);
        EXPECT_TRUE(outcome.rows.empty());
        EXPECT_EQ(endpoint.ConnectionCount(), c.endpointConnections);
    }
}

// A download that fails is named by its failure text: the request's own numbered texts, and the time-out
// and proxy of the options reach every request.
TEST_F(FetchBoardTest, FailedDownloadsAreNamed) {
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    {
        SCOPED_TRACE("both sites unreachable");
        FetchOptions options;
        options.site.boardUrlPrefix = "http://" + closed + "/buzz?b=";
        options.site.todayApiPrefix = "https://" + closed + Endpoint("");
        const BoardOutcome outcome = Fetch(RealtimeBoard, options);
        EXPECT_TRUE(outcome.rows.empty());
        EXPECT_THAT(outcome.statusLine, RequestFailure());
        EXPECT_FALSE(outcome.effects.clipboardText);
    }
    {
        SCOPED_TRACE("through a proxy that is not there");
        FetchOptions options = OptionsFor(m_old, m_today);
        m_today.Set(Endpoint("realtime"), {200, FixturePage("today-realtime.json"), "application/json"});
        options.proxy = closed;
        const BoardOutcome outcome = Fetch(RealtimeBoard, options);
        EXPECT_TRUE(outcome.rows.empty());
        EXPECT_THAT(outcome.statusLine, RequestFailure());
        EXPECT_TRUE(m_old.Targets().empty());
        EXPECT_TRUE(m_today.Targets().empty());
    }
    {
        SCOPED_TRACE("a server that never answers, with a time-out of one second");
        RawTestServer stalled([](RawConnection& c) { c.Pause(30s); });
        ASSERT_TRUE(stalled.Listening());
        FetchOptions options;
        options.site.boardUrlPrefix = stalled.Url("/buzz?b=");
        options.timeoutSeconds = 1;
        const auto start = std::chrono::steady_clock::now();
        const BoardOutcome outcome = Fetch(TodayBoard, options);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
        EXPECT_EQ(outcome.statusLine, "712 服务器未响应!");
    }
}

// A body cut short is a failure even when the part that arrived holds the board's rows: they are shown,
// and the status line names the failure.
TEST_F(FetchBoardTest, RowsOfABodyCutShortComeWithTheFailure) {
    const std::string page = FixturePage("today-board-realtime.html");
    RawTestServer cut([&page](RawConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
               std::to_string(page.size() + 1000) + "\r\n\r\n" + page);
    });
    ASSERT_TRUE(cut.Listening());
    FetchOptions options = OptionsFor(m_old, m_today);
    options.site.boardUrlPrefix = cut.Url("/buzz?b=");

    const BoardOutcome outcome = Fetch(RealtimeBoard, options);
    EXPECT_EQ(outcome.source, RowSource::TodayIsland);
    EXPECT_EQ(ShownRows(outcome.rows), ExpectedShownRows("today-realtime.expected.tsv"));
    EXPECT_EQ(outcome.statusLine, "713 读取数据失败!");
    EXPECT_TRUE(m_today.Targets().empty());
}

// A page of the old site cut short: the rows that arrived are shown with the failure named; when none arrived,
// the part that did is not copied to the clipboard, as a whole page without rows would be.
TEST_F(FetchBoardTest, OldSitePageCutShortShowsWhatArrivedAndKeepsTheClipboard) {
    const std::string page = FixturePage("board-realistic.html");
    struct Case {
        std::string arrived;
        bool rows;
    };
    for (const Case& c : {Case{page, true}, Case{page.substr(0, 200), false}}) {
        SCOPED_TRACE(c.rows ? "rows arrived" : "no rows arrived");
        RawTestServer cut([&c](RawConnection& connection) {
            connection.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: " +
                            std::to_string(c.arrived.size() + 1000) + "\r\n\r\n" + c.arrived);
        });
        ASSERT_TRUE(cut.Listening());
        FetchOptions options = OptionsFor(m_old, m_today);
        options.site.boardUrlPrefix = cut.Url("/buzz?b=");

        const BoardOutcome outcome = Fetch(PeopleBoard, options);
        EXPECT_EQ(outcome.statusLine, "713 读取数据失败!");
        EXPECT_EQ(outcome.rows.empty(), !c.rows);
        EXPECT_EQ(outcome.source, c.rows ? RowSource::OldSitePage : RowSource::None);
        EXPECT_FALSE(outcome.effects.clipboardText.has_value());
    }
}

// A stop ends the fetch: a download that waits on a silent server returns at once, no request follows, and the
// outcome has no rows, effects or status line. The same fetch without a stop goes on to the endpoint.
TEST_F(FetchBoardTest, StoppedFetchRequestsNothingMoreAndSaysNothing) {
    m_today.Set(Endpoint("realtime"), {200, FixturePage("today-realtime.json"), "application/json"});
    struct Case {
        const char* name;
        bool stopBefore;     // the stop comes before the fetch starts
        bool stopWhileAsked; // the stop comes while the old site has the first request
        bool silent;         // the old site never answers it
        std::size_t oldRequests;
    };
    const Case cases[] = {
        {"not stopped", false, false, false, 1},
        {"stopped before", true, false, false, 0},
        {"stopped while the old site answers", false, true, false, 1},
        {"stopped while the old site keeps silent", false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source stop;
        std::atomic<int> oldRequests = 0;
        RawTestServer old([&](RawConnection& connection) {
            ++oldRequests;
            if (c.stopWhileAsked)
                stop.request_stop();
            if (c.silent)
                connection.Pause(30s);
            else
                connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        });
        ASSERT_TRUE(old.Listening());
        FetchOptions options = OptionsFor(m_old, m_today);
        options.site.boardUrlPrefix = old.Url("/buzz?b=");
        options.stop = stop.get_token();
        if (c.stopBefore)
            stop.request_stop();
        const std::size_t endpointRequests = m_today.Targets().size();

        const auto start = std::chrono::steady_clock::now();
        const BoardOutcome outcome = Fetch(RealtimeBoard, options);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
        EXPECT_EQ(static_cast<std::size_t>(oldRequests.load()), c.oldRequests);
        const bool stopped = c.stopBefore || c.stopWhileAsked;
        EXPECT_EQ(m_today.Targets().size(), endpointRequests + (stopped ? 0 : 1));
        EXPECT_EQ(outcome.rows.empty(), stopped);
        EXPECT_EQ(outcome.source, stopped ? RowSource::None : RowSource::TodayEndpoint);
        EXPECT_EQ(outcome.statusLine, "");
        EXPECT_EQ(outcome.effects, PageEffects{});
    }
}

// The program's own site by default: the old site's address and today's endpoint of the real site.
TEST(FetchOptions, DefaultsAreTheRealSite) {
    const FetchOptions options;
    EXPECT_EQ(options.site.boardUrlPrefix, BoardUrlPrefix);
    EXPECT_EQ(options.site.todayApiPrefix, "https://top.baidu.com/api/board?platform=pc&tab=");
    EXPECT_EQ(options.timeoutSeconds, 0);
    EXPECT_EQ(options.proxy, "");
}

} // namespace
} // namespace tovalen::boards
