#include "boards/today_board.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "today_fixtures.h"

namespace tovalen::boards {
namespace {

using testsupport::Capture;
using testsupport::ExpectedShownRows;
using testsupport::FixturePage;
using testsupport::Shown;
using testsupport::ShownRows;

TEST(TodayBoard, ReadsTheEndpointAndTheMobileLayout) {
    struct Case {
        const char* json;
        const char* expected;
        const char* tab;
    };
    const Case cases[] = {
        {"today-realtime.json", "today-realtime.expected.tsv", "realtime"},
        {"today-realtime-mobile.json", "today-realtime-mobile.expected.tsv", "realtime"},
        {"today-movie.json", "today-movie.expected.tsv", "movie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<TodayBoard> board = ReadTodayBoard(FixturePage(c.json));
        ASSERT_TRUE(board);
        EXPECT_EQ(board->tab, c.tab);
        EXPECT_EQ(board->updateTime, "1718000000");
        EXPECT_EQ(ShownRows(board->rows), ExpectedShownRows(c.expected));
        for (const BoardRow& row : board->rows)
            EXPECT_EQ(row.pinned, row.rank == "置顶");
    }
}

TEST(TodayBoard, FindsTheIslandOfABoardPage) {
    const std::string page = FixturePage("today-board-realtime.html");
    const std::optional<std::string_view> island = FindDataIsland(page);
    ASSERT_TRUE(island);
    EXPECT_EQ(island->front(), '{');
    EXPECT_EQ(island->back(), '}');
    const std::optional<TodayBoard> board = ReadTodayBoard(*island);
    ASSERT_TRUE(board);
    EXPECT_EQ(ShownRows(board->rows), ExpectedShownRows("today-realtime.expected.tsv"));

    struct Case {
        const char* name;
        std::string page;
        std::optional<std::string> island;
    };
    const Case cases[] = {
        {"no island", "<html><!-- s-data:{} --></html>", std::nullopt},
        {"empty page", "", std::nullopt},
        {"ends at the first -->", "<!--s-data:{\"a\":1}-->x-->", "{\"a\":1}"},
        {"never closed: the rest of the page", "<p><!--s-data:{\"a\":", "{\"a\":"},
        {"the first island counts", "<!--s-data:1--><!--s-data:2-->", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string_view> found = FindDataIsland(c.page);
        ASSERT_EQ(found.has_value(), c.island.has_value());
        if (found) {
            EXPECT_EQ(*found, *c.island);
        }
    }
}

// Anything that is not JSON of the board's shape gives no board at all, never a part of one.
TEST(TodayBoard, RejectsWhatIsNotABoard) {
    const std::string json = FixturePage("today-realtime.json");
    struct Case {
        const char* name;
        std::string json;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut short in the items", json.substr(0, json.size() / 2)},
        {"cut short after the cards", json.substr(0, json.size() - 2)},
        {"trailing garbage", json + "x"},
        {"a page, not JSON", "<html><body>404 Not Found</body></html>"},
        {"invalid UTF-8 in a keyword", R"({"data":{"cards":[{"content":[{"word":"a)"
                                       "\xC4\xE3"
                                       R"("}]}]}})"},
        {"no data", R"({"cards":[{"content":[]}]})"},
        {"no cards", R"({"data":{}})"},
        {"cards empty", R"({"data":{"cards":[]}})"},
        {"card not an object", R"({"data":{"cards":["realtime"]}})"},
        {"data a list", R"({"data":[{"cards":[]}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadTodayBoard(c.json));
    }
}

// Each field on its own: what the cell shows when the field has another type, or is missing.
TEST(TodayBoard, ToleratesOddFields) {
    struct Case {
        const char* name;
        std::string item;
        Shown shown;
    };
    const Case cases[] = {
        {"all fields",
         R"({"word":"a","index":0,"hotScore":"12","hotTag":"1","hotChange":"same"})",
         {"1", "a", "新", "12", "-"}},
        {"nothing but the word", R"({"word":"a"})", {"", "a", "-", "", ""}},
        {"numbers for strings",
         R"({"word":"a","index":"4","hotScore":987654321012,"hotTag":3})",
         {"5", "a", "热", "987654321012", ""}},
        {"negative index", R"({"word":"a","index":-1})", {"", "a", "-", "", ""}},
        {"fractional index", R"({"word":"a","index":1.5,"hotScore":2.5})", {"", "a", "-", "", ""}},
        {"null and objects",
         R"({"word":null,"index":{},"hotScore":[],"hotTag":null,"hotChange":1})",
         {"", "", "-", "", ""}},
        {"unknown tag and trend",
         R"({"word":"a","index":9,"hotTag":"7","hotChange":"spike"})",
         {"10", "a", "-", "", "-"}},
        {"trend words", R"({"word":"a","hotChange":"fall"})", {"", "a", "-", "", "▼"}},
        {"escapes", R"({"word":"\"A\\B\"\u4f60\ud83d\ude00","index":0})", {"1", "\"A\\B\"你😀", "-", "", ""}},
        {"unknown fields", R"({"x":{"content":[1]},"word":"a","index":1,"show":["y"]})", {"2", "a", "-", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TodayBoard> board = ReadTodayBoard(R"({"data":{"cards":[{"content":[)" + c.item + "]}]}}");
        ASSERT_TRUE(board);
        EXPECT_EQ(ShownRows(board->rows), std::vector<Shown>{c.shown});
    }
}

TEST(TodayBoard, ReadsWhatItCanOfOddLists) {
    struct Case {
        const char* name;
        std::string card;
        std::vector<std::string> keywords;
    };
    const Case cases[] = {
        {"no lists", R"({"typeName":"realtime"})", {}},
        {"lists of the wrong type", R"({"content":{"word":"a"},"topContent":"b"})", {}},
        {"entries that are not items", R"({"content":[1,"a",null,{"word":"b"},[{"word":"c"}]]})", {"b"}},
        {"pinned items first",
         R"({"content":[{"word":"b"}],"topContent":[{"word":"a"},{"word":"a2"}]})",
         {"a", "a2", "b"}},
        {"mixed layouts", R"({"content":[{"content":[{"word":"a"}]},{"word":"b"}]})", {"a", "b"}},
        {"one level deeper only", R"({"content":[{"content":[{"content":[{"word":"a"}]}]}]})", {""}},
        {"an item with a word keeps its own place", R"({"content":[{"word":"a","content":[{"word":"b"}]}]})", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TodayBoard> board = ReadTodayBoard(R"({"data":{"cards":[)" + c.card + "]}}");
        ASSERT_TRUE(board);
        std::vector<std::string> keywords;
        for (const BoardRow& row : board->rows)
            keywords.push_back(row.keyword);
        EXPECT_EQ(keywords, c.keywords);
    }
}

// Every character survives, also beyond GBK and the BMP, and each item keeps its description and address.
TEST(TodayBoard, KeepsTheItemsTextsWhole) {
    const std::optional<TodayBoard> board = ReadTodayBoard(FixturePage("today-realtime.json"));
    ASSERT_TRUE(board);
    ASSERT_GE(board->rows.size(), 3u);
    const BoardRow& row = board->rows[2];
    EXPECT_EQ(row.keyword, "笑哭了😂的表情包大赛");
    EXPECT_EQ(row.desc, "关于笑哭了😂的表情包大赛的描述。");
    EXPECT_EQ(row.url,
              "https://www.baidu.com/s?wd=%E7%AC%91%E5%93%AD%E4%BA%86%F0%9F%98%82%E7%9A%84%E8%A1%A8%E6%83%85%E5%8C%85"
              "%E5%A4%A7%E8%B5%9B");

    const std::optional<TodayBoard> bare =
        ReadTodayBoard(R"({"data":{"cards":[{"content":[{"word":"词","index":0,"desc":7,"url":null}]}]}})");
    ASSERT_TRUE(bare);
    ASSERT_EQ(bare->rows.size(), 1u);
    EXPECT_EQ(bare->rows[0].desc, "7") << "a number is read as its text, as every other field";
    EXPECT_EQ(bare->rows[0].url, "");
}

// The real captures, cross-checked against another JSON library: every item in order, with its word, its
// search index, its mark, and the pinned item first.
TEST(TodayBoard, ReadsTheRealCaptures) {
    for (const char* date : {"2024-01-13", "2026-03-16"}) {
        SCOPED_TRACE(date);
        const std::string json = Capture(date);
        if (json.empty()) {
            if (testsupport::SharedPagesRequired())
                FAIL() << "the capture is missing from " << TOVALEN_SHARED_PAGES << "/today";
            GTEST_SKIP() << "the shared captures of today's site are not here";
        }
        const nlohmann::json card = nlohmann::json::parse(json).at("data").at("cards").at(0);
        std::vector<Shown> expected;
        for (const auto& [list, pinned] : {std::pair{card.at("topContent"), true}, {card.at("content"), false}}) {
            for (const nlohmann::json& item : list) {
                const std::string tag = item.at("hotTag");
                expected.push_back({pinned ? "置顶" : std::to_string(item.at("index").get<int>() + 1), item.at("word"),
                                    tag == "1"   ? "新"
                                    : tag == "3" ? "热"
                                                 : "-",
                                    item.at("hotScore"), "-"});
            }
        }
        ASSERT_EQ(expected.size(), 51u);

        const std::optional<TodayBoard> board = ReadTodayBoard(json);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->tab, "realtime");
        EXPECT_EQ(board->updateTime, card.at("updateTime").get<std::string>());
        EXPECT_EQ(ShownRows(board->rows), expected);

        // The same JSON as the island of a board page of 400 KB.
        const std::string filler(200 * 1024, ' ');
        const std::string page = "<html>" + filler + "<!--s-data:" + json + "-->" + filler + "</html>";
        const std::optional<std::string_view> island = FindDataIsland(page);
        ASSERT_TRUE(island);
        const std::optional<TodayBoard> fromPage = ReadTodayBoard(*island);
        ASSERT_TRUE(fromPage);
        EXPECT_EQ(fromPage->rows, board->rows);
    }
}

} // namespace
} // namespace tovalen::boards
