// tovalen --print against loopback stand-ins of the ranking site: exact output in each format, the board
// that each way of naming it fetches, failures, stalled and trickling servers, answers that fail or are too
// large, and a proxy with a password.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/forward_proxy.h"
#include "support/pages.h"
#include "support/raw_test_server.h"
#include "support/run_tovalen.h"
#include "support/temp_dir.h"

namespace tovalen::cli {
namespace {

using testsupport::FixturePage;
using testsupport::RankingSite;
using testsupport::RunTovalen;
using testsupport::SiteEnvironment;

using namespace std::chrono_literals;
using testsupport::CapturedRun;
using testsupport::CaptureOptions;

// board-punctuation.html: a comma, double quotes, a backslash and a TAB in keywords; row 4 has no trend.
const std::string PunctuationTsv = "1\t逗号,分隔\t新\t4001\tup\tfalse\t\n"
                                   "2\t他说\"好\"\t\t4002\tdown\tfalse\t\n"
                                   "3\t反斜杠\\\\与\\t制表\t\t4003\tsame\tfalse\t\n"
                                   "4\t无趋势\t\t\t\tfalse\t\n";

const std::string PunctuationCsv = "rank,keyword,mark,index,trend,pinned,previousRank\r\n"
                                   "1,\"逗号,分隔\",新,4001,up,false,\r\n"
                                   "2,\"他说\"\"好\"\"\",,4002,down,false,\r\n"
                                   "3,反斜杠\\与\t制表,,4003,same,false,\r\n"
                                   "4,无趋势,,,,false,\r\n";

const std::string PunctuationJson = R"({
  "category": "电影",
  "board": "全部",
  "boardId": 26,
  "source": "board-page",
  "tab": null,
  "updateTime": null,
  "rows": [
    {
      "rank": 1,
      "keyword": "逗号,分隔",
      "mark": "新",
      "index": 4001,
      "trend": "up",
      "pinned": false,
      "previousRank": null
    },
    {
      "rank": 2,
      "keyword": "他说\"好\"",
      "mark": "",
      "index": 4002,
      "trend": "down",
      "pinned": false,
      "previousRank": null
    },
    {
      "rank": 3,
      "keyword": "反斜杠\\与\t制表",
      "mark": "",
      "index": 4003,
      "trend": "same",
      "pinned": false,
      "previousRank": null
    },
    {
      "rank": 4,
      "keyword": "无趋势",
      "mark": "",
      "index": null,
      "trend": "",
      "pinned": false,
      "previousRank": null
    }
  ]
}
)";

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_site.Running());
        m_site.SetPage(26, FixturePage("board-punctuation.html"));
    }
    CapturedRun Print(const std::vector<std::string>& arguments) {
        CaptureOptions options;
        options.environment = SiteEnvironment(m_site);
        return RunTovalen(arguments, options);
    }
    RankingSite m_site;
};

TEST_F(PrintTest, ExactOutputInEachFormat) {
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"--print", "26"}, PunctuationTsv},
        {{"--print", "26", "--format", "tsv"}, PunctuationTsv},
        {{"--print", "26", "--format", "csv"}, PunctuationCsv},
        {{"--print", "26", "--format", "json"}, PunctuationJson},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CapturedRun run = Print(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
    }
}

// The JSON is a document that a JSON library reads back to the same values.
TEST_F(PrintTest, JsonReadsBack) {
    const CapturedRun run = Print({"--print", "电影/全部", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["boardId"], 26);
    EXPECT_EQ(document["board"], "全部");
    EXPECT_EQ(document["category"], "电影");
    ASSERT_EQ(document["rows"].size(), 4u);
    const nlohmann::json& third = document["rows"][2];
    EXPECT_EQ(third["keyword"], "反斜杠\\与\t制表");
    EXPECT_EQ(third["rank"], 3);
    EXPECT_EQ(third["index"], 4003);
    EXPECT_EQ(document["rows"][1]["keyword"], "他说\"好\"");
    EXPECT_EQ(document["rows"][0]["mark"], "新");
    EXPECT_TRUE(document["rows"][3]["index"].is_null());
    EXPECT_EQ(document["rows"][3]["pinned"], false);
}

// Every way of naming a board fetches that board; no BOARD fetches the real-time board.
// Today's site sums each headline up in a sentence and links its search: JSON rows carry both when the site
// gave them, and rows of the old site's pages have neither key.
TEST_F(PrintTest, JsonCarriesTodaysSummaryAndLink) {
    m_site.SetEndpoint("realtime", FixturePage("today-realtime.json"));
    const CapturedRun today = Print({"--print", "--format", "json"});
    ASSERT_EQ(today.exitCode, 0) << today.err;
    const nlohmann::json rows = nlohmann::json::parse(today.out)["rows"];
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[2]["keyword"], "笑哭了😂的表情包大赛");
    EXPECT_EQ(rows[2]["desc"], "关于笑哭了😂的表情包大赛的描述。");
    EXPECT_EQ(rows[2]["url"],
              "https://www.baidu.com/"
              "s?wd=%E7%AC%91%E5%93%AD%E4%BA%86%F0%9F%98%82%E7%9A%84%E8%A1%A8%E6%83%85%E5%8C%85%E5%A4%A7%E8%B5%9B");

    const CapturedRun old = Print({"--print", "电影/全部", "--format", "json"});
    ASSERT_EQ(old.exitCode, 0) << old.err;
    const nlohmann::json oldDocument = nlohmann::json::parse(old.out);
    for (const nlohmann::json& row : oldDocument["rows"]) {
        EXPECT_FALSE(row.contains("desc")) << row.dump();
        EXPECT_FALSE(row.contains("url")) << row.dump();
    }
}

TEST_F(PrintTest, EachFormOfBoardFetchesIt) {
    m_site.SetAnyPage(FixturePage("board-punctuation.html"));
    const struct {
        std::vector<std::string> arguments;
        std::string target;
    } cases[] = {
        {{"--print"}, "/buzz?b=1"},
        {{"--print", "26"}, "/buzz?b=26"},
        {{"--print", "电影/全部"}, "/buzz?b=26"},
        {{"--print", "movie"}, "/buzz?b=26"},
        {{"--print", "Teleplay"}, "/buzz?b=4"},
        {{"--print", "实时热点"}, "/buzz?b=1"},
        {{"--print", "今日热点"}, "/buzz?b=341"},
        {{"--print", "名家人物"}, "/buzz?b=258"},
        {{"--print", "258"}, "/buzz?b=258"},
        {{"--print", "MPV"}, "/buzz?b=1549"},
        {{"--print", "小说/全部"}, "/buzz?b=7"},
        {{"--print", "car"}, "/buzz?b=1540"},
        {{"--print", "movie/爱情"}, "/buzz?b=338"},
        {{"--print", "电影/爱情"}, "/buzz?b=338"},
        {{"--print", "TELEPLAY/韩国"}, "/buzz?b=453"},
        {{"--print", "teleplay/爱情"}, "/buzz?b=350"},
        {{"--print", "car/mpv"}, "/buzz?b=1549"},
        {{"--print", "livelihood"}, "/buzz?b=342"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CapturedRun run = Print(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, PunctuationTsv);
        ASSERT_FALSE(m_site.Targets().empty());
        EXPECT_EQ(m_site.Targets().back(), c.target);
    }
}

// The address options override the environment's; the request goes where the options say.
TEST_F(PrintTest, OptionsOverrideEnvironmentAddresses) {
    RankingSite other;
    ASSERT_TRUE(other.Running());
    other.SetPage(341, FixturePage("board-punctuation.html"));
    const CapturedRun run = Print({"--print", "341", "--board-url", other.BoardUrlPrefix(), "--api-url",
                                   other.ApiUrlPrefix(), "--format", "csv"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, PunctuationCsv);
    EXPECT_TRUE(m_site.Targets().empty());
    EXPECT_EQ(other.Targets(), std::vector<std::string>{"/buzz?b=341"});
}

// A proxy that wants a password: the right one gets the rows; a wrong one fails in one line that does not
// show it, nor does any other output.
TEST_F(PrintTest, ProxyWithPassword) {
    if (!testsupport::ForwardProxy::Available())
        GTEST_SKIP() << "tinyproxy is not installed";
    testsupport::ForwardProxy proxy("reader", "Open-Sesame");
    ASSERT_TRUE(proxy.Running());

    const CapturedRun good = Print({"--print", "26", "--proxy", proxy.Address(), "--proxy-user", "reader:Open-Sesame"});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, PunctuationTsv);

    CaptureOptions fromEnvironment;
    fromEnvironment.environment = SiteEnvironment(m_site);
    fromEnvironment.environment["TOVALEN_PROXY_USER"] = "reader:Open-Sesame";
    const CapturedRun viaVariable = RunTovalen({"--print", "26", "--proxy", proxy.Address()}, fromEnvironment);
    EXPECT_EQ(viaVariable.exitCode, 0) << viaVariable.err;
    EXPECT_EQ(viaVariable.out, PunctuationTsv);

    const CapturedRun wrong =
        Print({"--print", "26", "--proxy", proxy.Address(), "--proxy-user", "reader:Wrong-Sesame"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_TRUE(wrong.err.starts_with("tovalen: 电影/全部: ")) << wrong.err;
    EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 1);
    EXPECT_EQ(wrong.err.find("Sesame"), std::string::npos) << wrong.err;
}

/// A board of today's site as its endpoint serves it: `{"data":{"cards":[{...}]}}`.
std::string TodayJson(const std::string& tab, const nlohmann::json& content, const nlohmann::json& topContent) {
    nlohmann::json card = {{"typeName", tab}, {"updateTime", "1765584000"}, {"content", content}};
    if (!topContent.is_null())
        card["topContent"] = topContent;
    return nlohmann::json{{"success", true}, {"data", {{"cards", nlohmann::json::array({card})}}}}.dump();
}

// The board's old page is gone (404), so the rows come from today's endpoint: a pinned item, emoji and a
// character outside the BMP, the marks and trends, and an item without a trend.
const nlohmann::json TodayItems = nlohmann::json::array({
    {{"word", "火箭🚀发射"}, {"index", 0}, {"hotScore", "4925107"}, {"hotTag", "3"}, {"hotChange", "up"}},
    {{"word", "说\"你好\",世界"}, {"index", 1}, {"hotScore", "4800000"}, {"hotTag", "1"}, {"hotChange", "down"}},
    {{"word", "𠀀生僻字"}, {"index", 2}, {"hotScore", "4700000"}, {"hotTag", "0"}, {"hotChange", "same"}},
    {{"word", "无趋势"}, {"index", 3}, {"hotScore", "4600000"}, {"hotTag", "7"}},
});
const nlohmann::json TodayPinned = nlohmann::json::array({{{"word", "置顶：新闻, 今日"}, {"hotTag", "0"}}});

TEST_F(PrintTest, TodaysSiteExactOutput) {
    m_site.SetEndpoint("realtime", TodayJson("realtime", TodayItems, TodayPinned));
    const std::string tsv = "置顶\t置顶：新闻, 今日\t\t\t\ttrue\t\n"
                            "1\t火箭🚀发射\t热\t4925107\tup\tfalse\t\n"
                            "2\t说\"你好\",世界\t新\t4800000\tdown\tfalse\t\n"
                            "3\t𠀀生僻字\t\t4700000\tsame\tfalse\t\n"
                            "4\t无趋势\t\t4600000\t\tfalse\t\n";
    const std::string csv = "rank,keyword,mark,index,trend,pinned,previousRank\r\n"
                            "置顶,\"置顶：新闻, 今日\",,,,true,\r\n"
                            "1,火箭🚀发射,热,4925107,up,false,\r\n"
                            "2,\"说\"\"你好\"\",世界\",新,4800000,down,false,\r\n"
                            "3,𠀀生僻字,,4700000,same,false,\r\n"
                            "4,无趋势,,4600000,,false,\r\n";
    const std::string json = R"({
  "category": "热点",
  "board": "实时热点",
  "boardId": 1,
  "source": "today-api",
  "tab": "realtime",
  "updateTime": 1765584000,
  "rows": [
    {
      "rank": null,
      "keyword": "置顶：新闻, 今日",
      "mark": "",
      "index": null,
      "trend": "",
      "pinned": true,
      "previousRank": null
    },
    {
      "rank": 1,
      "keyword": "火箭🚀发射",
      "mark": "热",
      "index": 4925107,
      "trend": "up",
      "pinned": false,
      "previousRank": null
    },
    {
      "rank": 2,
      "keyword": "说\"你好\",世界",
      "mark": "新",
      "index": 4800000,
      "trend": "down",
      "pinned": false,
      "previousRank": null
    },
    {
      "rank": 3,
      "keyword": "𠀀生僻字",
      "mark": "",
      "index": 4700000,
      "trend": "same",
      "pinned": false,
      "previousRank": null
    },
    {
      "rank": 4,
      "keyword": "无趋势",
      "mark": "",
      "index": 4600000,
      "trend": "",
      "pinned": false,
      "previousRank": null
    }
  ]
}
)";
    const struct {
        std::string format;
        std::string out;
    } cases[] = {{"tsv", tsv}, {"csv", csv}, {"json", json}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const CapturedRun run = Print({"--print", "--format", c.format});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(m_site.Targets().back(), "/api/board?platform=pc&tab=realtime");
    }
    const nlohmann::json document = nlohmann::json::parse(Print({"--print", "realtime", "--format", "json"}).out);
    EXPECT_EQ(document["rows"][1]["keyword"], "火箭🚀发射");
    EXPECT_EQ(document["rows"][3]["keyword"], "𠀀生僻字");
    EXPECT_TRUE(document["rows"][0]["rank"].is_null());
    EXPECT_EQ(document["rows"][0]["pinned"], true);
}

// Without rows the run ends with status 1 and one line: the download's failure text or why there are no
// rows. Rows that came with a failure are printed, with the line.
TEST(PrintFailure, OneLineWhy) {
    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetEndpoint("novel", TodayJson("novel", TodayItems, nullptr));
    site.SetEndpoint("movie", TodayJson("teleplay", TodayItems, nullptr));                   // another tab's list
    site.SetEndpoint("teleplay", TodayJson("teleplay", TodayItems, nullptr).substr(0, 200)); // cut short
    const struct {
        std::string board;
        std::string err;
    } cases[] = {
        {"今日热点", "tovalen: 今日热点: 该榜单在今日的排行网站上已没有对应榜单\n"},
        {"实时热点", "tovalen: 实时热点: 下载失败：404 Not Found\n"},
        {"movie", "tovalen: 电影/全部: 排行网站的页面格式无法识别\n"},
        {"teleplay", "tovalen: 电视剧/全部: 排行网站的页面格式无法识别\n"},
    };
    CaptureOptions options;
    options.environment = SiteEnvironment(site);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        const CapturedRun run = RunTovalen({"--print", c.board}, options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }

    // Nothing listens at the default addresses of these runs.
    const CapturedRun refused = RunTovalen({"--print", "--format", "json"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "tovalen: 实时热点: 711 发送请求失败!\n");

    // The page's rows arrive, then the connection closes 100 bytes before the announced end: the rows are
    // printed, and the line names the broken download.
    const std::string page = FixturePage("board-punctuation.html");
    testsupport::RawTestServer cut(testsupport::RawTestServer::Reply(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size() + 100) +
        "\r\n\r\n" + page));
    ASSERT_TRUE(cut.Listening());
    CaptureOptions cutOptions;
    cutOptions.environment["TOVALEN_BOARD_URL"] = cut.Url("/buzz?b=");
    const CapturedRun partial = RunTovalen({"--print", "今日热点", "--timeout", "5"}, cutOptions);
    EXPECT_EQ(partial.exitCode, 0);
    EXPECT_EQ(partial.out, PunctuationTsv);
    EXPECT_EQ(partial.err, "tovalen: 今日热点: 713 读取数据失败!\n");

    // Rows that came with a server's error status are printed, and the line still names the status.
    const std::string json = TodayJson("realtime", TodayItems, nullptr);
    testsupport::RawTestServer refusing(testsupport::RawTestServer::Reply(
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: " +
        std::to_string(json.size()) + "\r\n\r\n" + json));
    ASSERT_TRUE(refusing.Listening());
    options.environment["TOVALEN_API_URL"] = refusing.Url("/api/board?platform=pc&tab=");
    const CapturedRun withRows = RunTovalen({"--print", "--format", "csv"}, options);
    EXPECT_EQ(withRows.exitCode, 0);
    EXPECT_TRUE(withRows.out.starts_with(
        "rank,keyword,mark,index,trend,pinned,previousRank\r\n1,火箭🚀发射,热,4925107,up,false,\r\n"))
        << withRows.out;
    EXPECT_EQ(withRows.err, "tovalen: 实时热点: 下载失败：503 Service Unavailable\n");
}

// Output larger than a pipe holds, read by `head -1`: the writer meets a closed pipe half way and ends
// quietly with status 0, so `set -o pipefail` scripts go on.
TEST_F(PrintTest, HeadOfALargeBoard) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < 3000; ++i)
        items.push_back({{"word", "关键词" + std::to_string(i) + std::string(30, 'x')},
                         {"index", i},
                         {"hotScore", std::to_string(5000000 - i)},
                         {"hotTag", "0"},
                         {"hotChange", "same"}});
    m_site.SetEndpoint("game", TodayJson("game", items, nullptr));
    ASSERT_GT(Print({"--print", "game/网络游戏"}).out.size(), 128u * 1024);

    CaptureOptions options;
    options.environment = SiteEnvironment(m_site);
    const CapturedRun run = testsupport::RunCaptured(
        {"bash", "-c", std::string("set -o pipefail; '") + TOVALEN_BINARY + "' --print 网络游戏 | head -1"}, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "1\t关键词0" + std::string(30, 'x') + "\t\t5000000\tsame\tfalse\t\n");
    EXPECT_EQ(run.err, "");
}

// A server that accepts and never answers: with --timeout 1 the run ends with status 1 long before the
// default 30 s, and says so in one line.
TEST(PrintFailure, StalledServerTimesOut) {
    testsupport::RawTestServer stalled([](testsupport::RawConnection& connection) { connection.Pause(60s); });
    ASSERT_TRUE(stalled.Listening());
    CaptureOptions options;
    options.environment["TOVALEN_BOARD_URL"] = stalled.Url("/buzz?b=");
    options.environment["TOVALEN_API_URL"] = stalled.Url("/api/board?platform=pc&tab=");
    for (const std::string board : {"今日热点", "实时热点"}) {
        SCOPED_TRACE(board);
        const CapturedRun run = RunTovalen({"--print", board, "--timeout", "1"}, options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tovalen: " + board + ": 712 服务器未响应!\n");
        EXPECT_LT(run.duration, 20s);
    }
}

// Servers that trickle a header line or a body byte a second, never still for the whole time-out: with
// --timeout 2 every run ends within 2 × 2 + 1 seconds, one request after the other included, with the failure
// text of the step that ran out of time.
TEST(PrintFailure, TricklingServersEndWithinTwiceTheTimeout) {
    using testsupport::RawConnection;
    const auto trickleHeaders = [](RawConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\n");
        for (int i = 0; c.Send("X-Drip-" + std::to_string(i) + ": 1\r\n") && c.Pause(1s); ++i) {
        }
    };
    const auto trickleBody = [](RawConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{");
        while (c.Pause(1s) && c.Send(" ")) {
        }
    };
    // A 404 that takes three of the four seconds, leaving the endpoint one.
    const auto slow404 = [](RawConnection& c) {
        c.Send("HTTP/1.1 404 Not Found\r\n");
        for (int i = 0; i < 3 && c.Pause(1s); ++i)
            c.Send("X-Drip-" + std::to_string(i) + ": 1\r\n");
        c.Send("Content-Length: 0\r\n\r\n");
    };
    const struct {
        const char* name;
        testsupport::RawTestServer::Script old;
        testsupport::RawTestServer::Script endpoint;
        std::string err;
        int endpointConnections;
    } cases[] = {
        {"the old address trickles its header lines", trickleHeaders, trickleBody,
         "tovalen: 实时热点: 712 服务器未响应!\n", 0},
        {"a slow 404, then the endpoint trickles its body", slow404, trickleBody,
         "tovalen: 实时热点: 713 读取数据失败!\n", 1},
        {"a slow 404, then the endpoint trickles its header lines", slow404, trickleHeaders,
         "tovalen: 实时热点: 712 服务器未响应!\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RawTestServer old(c.old);
        testsupport::RawTestServer endpoint(c.endpoint);
        ASSERT_TRUE(old.Listening());
        ASSERT_TRUE(endpoint.Listening());
        CaptureOptions options;
        options.environment["TOVALEN_BOARD_URL"] = old.Url("/buzz?b=");
        options.environment["TOVALEN_API_URL"] = endpoint.Url("/api/board?platform=pc&tab=");
        const CapturedRun run = RunTovalen({"--print", "--timeout", "2"}, options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_GE(run.duration, 4s);
        EXPECT_LT(run.duration, 5s);
        EXPECT_EQ(endpoint.ConnectionCount(), c.endpointConnections);
    }
}

// An answer that says it failed beside a full list, and an answer larger than 16 MiB, are failures: status 1,
// one line, nothing printed and nothing kept in the history. The same list in a good answer is kept, so the
// history would show it.
TEST(PrintFailure, FailedAndOversizedAnswersAreNeitherPrintedNorKept) {
    const std::string list = R"("data":{"cards":[{"typeName":"realtime","updateTime":"1765584000","content":[)"
                             R"({"word":"不该留下的词","index":0,"hotScore":"100","hotTag":"0"}]}]})";
    std::string oversized = "{\"success\":true," + list + "}";
    oversized.resize((std::size_t{16} << 20) + 1, ' ');
    const struct {
        const char* name;
        std::string json;
        int exitCode;
        std::string err;
    } cases[] = {
        {"marked as failed, with a message",
         R"({"success":false,"error":{"code":1,"message":"服务繁忙"},)" + list + "}", 1,
         "tovalen: 实时热点: 排行网站返回错误：服务繁忙\n"},
        {"marked as failed", R"({"success":false,)" + list + "}", 1, "tovalen: 实时热点: 排行网站返回错误\n"},
        {"16 MiB and a byte", oversized, 1, "tovalen: 实时热点: 排行网站的回答超过 16 MB，已拒绝\n"},
        {"a good answer", "{\"success\":true," + list + "}", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RankingSite site;
        ASSERT_TRUE(site.Running());
        site.SetEndpoint("realtime", c.json);
        testsupport::TempDir data;
        ASSERT_TRUE(data.Valid());
        CaptureOptions options;
        options.environment = SiteEnvironment(site);
        options.environment["XDG_DATA_HOME"] = data.Path().string();

        const CapturedRun run = RunTovalen({"--print", "--format", "json"}, options);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out.empty(), c.exitCode != 0);
        const CapturedRun kept = RunTovalen({"--history", "不该留下的词"}, options);
        EXPECT_EQ(kept.exitCode, c.exitCode) << kept.err;
    }
}

// A number too large for its field leaves that field unknown in that row; the other rows stand.
TEST(PrintFailure, OversizedNumbersLeaveOneFieldUnknown) {
    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetEndpoint("realtime", R"({"success":true,"data":{"cards":[{"typeName":"realtime","content":[)"
                                 R"({"word":"甲","index":0,"hotScore":"300"},)"
                                 R"({"word":"乙","index":1e30,"hotScore":18446744073709551616},)"
                                 R"({"word":"丙","index":123456789012345678901234567890,"hotScore":1e400},)"
                                 R"({"word":"丁","index":3,"hotScore":"100"}]}]}})");
    CaptureOptions options;
    options.environment = SiteEnvironment(site);
    const CapturedRun run = RunTovalen({"--print", "--format", "json", "--no-record"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const nlohmann::json rows = nlohmann::json::parse(run.out).at("rows");
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        std::string keyword;
        nlohmann::json rank;
        nlohmann::json index;
    } expected[] = {
        {"甲", 1, 300},
        {"乙", nullptr, "18446744073709551616"},
        {"丙", nullptr, nullptr},
        {"丁", 4, 100},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].keyword);
        EXPECT_EQ(rows[i]["keyword"], expected[i].keyword);
        EXPECT_EQ(rows[i]["rank"], expected[i].rank);
        EXPECT_EQ(rows[i]["index"], expected[i].index);
    }
}

} // namespace
} // namespace tovalen::cli
