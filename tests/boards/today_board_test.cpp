/*
 * Tests three functions over the today site's JSON answer. ReadTodayBoard turns that answer into a
 * TodayBoard of tab, update time, filters, refusal and rows. FindDataIsland cuts the answer out of
 * a board page's s-data comment. IsListOf decides whether a read board belongs to a given
 * Successor. Inputs are fixture files, small answers built around a single item, and shared
 * captures that are skipped when absent. Rows are compared through ShownRows as five texts, and
 * the captures are cross-checked against nlohmann::json reading the same text.
 */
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

// Each fixture is read and compared with a TSV of expected rows. The sponsored fixture must give
// exactly the rows of the plain real-time one, so dropping the advertisement renumbers nothing.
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
        {"today-movie-romance.json", "today-movie-romance.expected.tsv", "movie"},
        {"today-teleplay-korea.json", "today-teleplay-korea.expected.tsv", "teleplay"},
        // The sponsored entry at position 3 is left out; the ranks around it stand.
        {"today-realtime-sponsored.json", "today-realtime.expected.tsv", "realtime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<TodayBoard> board = ReadTodayBoard(FixturePage(c.json));
        ASSERT_TRUE(board);
        EXPECT_EQ(board->tab, c.tab);
        EXPECT_EQ(board->updateTime, "1718000000");
        EXPECT_EQ(ShownRows(board->rows), ExpectedShownRows(c.expected));
        // A row is pinned exactly when its rank cell shows 置顶, so pinned rows are told apart by
        // their rank alone.
        for (const BoardRow& row : board->rows)
            EXPECT_EQ(row.pinned, row.rank == "置顶");
    }
}

TEST(TodayBoard, FindsTheIslandOfABoardPage) {
    const std::string page = FixturePage("today-board-realtime.html");
    // The island is the text after the s-data marker up to the closing comment, so it can go
    // straight to ReadTodayBoard.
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
    // The marker must be written without a space, as "no island" shows. The island ends at the
    // first "-->" even when another follows. An island never closed runs to the end of the page.
    // Only the first island counts.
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
        // The presence is compared first so that the values are dereferenced only when both exist.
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
    // Each input gives nullopt rather than a partial board: text cut short or followed by garbage,
    // HTML, a keyword with bytes that are not UTF-8, or data, cards or a card of the wrong shape
    // or missing.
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
    // The rank is index plus one, also for an index written as text: 0 shows "1" and "4" shows
    // "5". A fractional index or score leaves its cell empty. hotTag 1 shows 新 and 3 shows 热, as
    // text or number; 4, 5, 7 and "" show "-". hotChange "same" or an unknown word shows "-",
    // "fall" shows ▼. A trend that is missing or not text shows empty. JSON escapes, surrogate
    // pairs included, are decoded.
    const Case cases[] = {
        {"all fields",
         R"({"word":"a","index":0,"hotScore":"12","hotTag":"1","hotChange":"same"})",
         {"1", "a", "新", "12", "-"}},
        {"nothing but the word", R"({"word":"a"})", {"", "a", "-", "", ""}},
        {"numbers for strings",
         R"({"word":"a","index":"4","hotScore":987654321012,"hotTag":3})",
         {"5", "a", "热", "987654321012", ""}},
        {"fractional index", R"({"word":"a","index":1.5,"hotScore":2.5})", {"", "a", "-", "", ""}},
        {"null and objects",
         R"({"word":null,"index":{},"hotScore":[],"hotTag":null,"hotChange":1})",
         {"", "", "-", "", ""}},
        {"unknown tag and trend",
         R"({"word":"a","index":9,"hotTag":"7","hotChange":"spike"})",
         {"10", "a", "-", "", "-"}},
        {"tags whose meaning is unknown", R"({"word":"a","index":0,"hotTag":"4"})", {"1", "a", "-", "", ""}},
        {"tag 5", R"({"word":"a","index":0,"hotTag":"5"})", {"1", "a", "-", "", ""}},
        {"empty tag", R"({"word":"a","index":0,"hotTag":""})", {"1", "a", "-", "", ""}},
        {"trend words", R"({"word":"a","hotChange":"fall"})", {"", "a", "-", "", "▼"}},
        {"escapes", R"({"word":"\"A\\B\"\u4f60\ud83d\ude00","index":0})", {"1", "\"A\\B\"你😀", "-", "", ""}},
        {"unknown fields", R"({"x":{"content":[1]},"word":"a","index":1,"show":["y"]})", {"2", "a", "-", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The smallest answer the reader accepts around one item: data.cards[0].content holding
        // only that item.
        const std::optional<TodayBoard> board = ReadTodayBoard(R"({"data":{"cards":[{"content":[)" + c.item + "]}]}}");
        ASSERT_TRUE(board);
        EXPECT_EQ(ShownRows(board->rows), std::vector<Shown>{c.shown});
    }
}

// An item with a negative index or a brandInfo is an advertisement, in either list; nothing else is.
TEST(TodayBoard, NeverShowsSponsoredEntries) {
    struct Case {
        const char* name;
        std::string item;
        bool shown;
    };
    // A negative index as number, text or fraction, or any brandInfo but null, drops the item. An
    // index of "-" is no number, so the item stays, as do other fields an advertisement carries.
    const Case cases[] = {
        {"as the site sends them", R"({"word":"ad","index":-100,"brandInfo":"[{\"id\":\"ad1\"}]","hotTag":""})", false},
        {"a negative index alone", R"({"word":"ad","index":-1})", false},
        {"a brandInfo alone", R"({"word":"ad","index":4,"brandInfo":"[]"})", false},
        {"a brandInfo of another type", R"({"word":"ad","index":4,"brandInfo":{}})", false},
        {"a negative index as text", R"({"word":"ad","index":"-100"})", false},
        {"a negative fraction", R"({"word":"ad","index":-0.5})", false},
        {"a brandInfo of null", R"({"word":"kept","index":4,"brandInfo":null})", true},
        {"index 0", R"({"word":"kept","index":0})", true},
        {"no index", R"({"word":"kept"})", true},
        {"a dash that is no number", R"({"word":"kept","index":"-"})", true},
        {"other fields of ads", R"({"word":"kept","index":4,"extraInfo":"ad","hotTag":""})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each item is tried in both lists, framed by "before" and "after", so dropping it must
        // not take a neighbour with it.
        for (const char* list : {"content", "topContent"}) {
            SCOPED_TRACE(list);
            const std::optional<TodayBoard> board =
                ReadTodayBoard(R"({"data":{"cards":[{")" + std::string(list) + R"(":[{"word":"before","index":1},)" +
                               c.item + R"(,{"word":"after","index":2}]}]}})");
            ASSERT_TRUE(board);
            std::vector<std::string> keywords;
            for (const BoardRow& row : board->rows)
                keywords.push_back(row.keyword);
            const std::vector<std::string> expected = c.shown ? std::vector<std::string>{"before", "kept", "after"}
                                                              : std::vector<std::string>{"before", "after"};
            EXPECT_EQ(keywords, expected);
        }
    }
}

// A number too large for its field makes that field unknown for that item, never the whole answer: an index
// leaves the rank empty, a search index of more than 64 bits keeps its digits, and any other too large number
// leaves its cell empty.
TEST(TodayBoard, OversizedNumbersLeaveOneFieldUnknown) {
    struct Case {
        const char* name;
        std::string item;
        Shown shown;
    };
    // The index fails at 1e30, at 1e400 and even at 2^64 - 1, which still fits 64 bits; the rank
    // is then empty. An integer hotScore keeps its digits at any length, while 1e30 or ±1e400
    // empties the score. Tag and trend are still read beside an oversized index. Huge numbers in
    // unknown fields, and digits inside strings, change nothing.
    const Case cases[] = {
        {"index 1e30", R"({"word":"b","index":1e30,"hotScore":"7"})", {"", "b", "-", "7", ""}},
        {"index 2^64", R"({"word":"b","index":18446744073709551616,"hotScore":"7"})", {"", "b", "-", "7", ""}},
        {"index 2^64 - 1", R"({"word":"b","index":18446744073709551615,"hotScore":"7"})", {"", "b", "-", "7", ""}},
        {"index 1e400", R"({"word":"b","index":1e400,"hotScore":"7"})", {"", "b", "-", "7", ""}},
        {"hotScore 1e30", R"({"word":"b","index":1,"hotScore":1e30})", {"2", "b", "-", "", ""}},
        {"hotScore 1e400", R"({"word":"b","index":1,"hotScore":1E+400})", {"2", "b", "-", "", ""}},
        {"hotScore -1e400", R"({"word":"b","index":1,"hotScore":-1e400})", {"2", "b", "-", "", ""}},
        {"hotScore 2^64 - 1",
         R"({"word":"b","index":1,"hotScore":18446744073709551615})",
         {"2", "b", "-", "18446744073709551615", ""}},
        {"hotScore 2^64",
         R"({"word":"b","index":1,"hotScore":18446744073709551616})",
         {"2", "b", "-", "18446744073709551616", ""}},
        {"hotScore of 30 digits",
         R"({"word":"b","index":1,"hotScore":123456789012345678901234567890})",
         {"2", "b", "-", "123456789012345678901234567890", ""}},
        {"both, with a tag and a trend",
         R"({"word":"b","index":99999999999999999999,"hotScore":99999999999999999999,"hotTag":"3","hotChange":"up"})",
         {"", "b", "热", "99999999999999999999", "▲"}},
        {"an unknown field", R"({"word":"b","index":1,"x":[1e999,-99999999999999999999]})", {"2", "b", "-", "", ""}},
        {"digits inside texts stay as they are",
         R"({"word":"\"1e400 18446744073709551616\\","index":1,"desc":"-1e999","hotScore":1e400})",
         {"2", "\"1e400 18446744073709551616\\", "-", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item sits between two ordinary ones, so the test also shows that its neighbours, the
        // card's tab and its update time survive an oversized number.
        const std::optional<TodayBoard> board =
            ReadTodayBoard(R"({"data":{"cards":[{"typeName":"realtime","updateTime":"1718000000","content":[)"
                           R"({"word":"a","index":0,"hotScore":"9"},)" +
                           c.item + R"(,{"word":"c","index":2,"hotScore":"5"}]}]}})");
        ASSERT_TRUE(board);
        EXPECT_EQ(board->tab, "realtime");
        EXPECT_EQ(board->updateTime, "1718000000");
        EXPECT_EQ(ShownRows(board->rows),
                  (std::vector<Shown>{{"1", "a", "-", "9", ""}, c.shown, {"3", "c", "-", "5", ""}}));
    }
    // A sponsored entry stays one whatever the size of its index.
    const std::optional<TodayBoard> ad =
        ReadTodayBoard(R"({"data":{"cards":[{"content":[{"word":"ad","index":-99999999999999999999}]}]}})");
    // The answer is still read as a board, only without rows; sponsored entries are dropped, never
    // reasons to reject.
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->rows.empty());
    // Numbers that are wrong rather than large still reject the answer.
    for (const char* number : {"01", "1.", "-", "1e", "--1"}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(ReadTodayBoard(R"({"data":{"cards":[{"content":[{"word":"a","index":)" + std::string(number) +
                                    R"(,"hotScore":1e400}]}]}})"));
    }
}

// "success": false is a refusal, whatever the answer holds besides; its message is kept.
TEST(TodayBoard, ReadsRefusals) {
    // A valid list is added to some answers to show that a refusal drops it.
    const std::string card = R"("data":{"cards":[{"typeName":"realtime","content":[{"word":"a","index":0}]}]})";
    struct Case {
        const char* name;
        std::string json;
        bool refused;
        std::string message;
    };
    // Only the boolean false refuses; the string "false" does not. A missing or non-object error
    // gives an empty message. A numeric message is kept as its text.
    const Case cases[] = {
        {"with a message and a list", R"({"success":false,"error":{"code":1,"message":"参数错误"},)" + card + "}", true,
         "参数错误"},
        {"nothing else", R"({"success":false})", true, ""},
        {"an error that is no object", R"({"success":false,"error":"boom"})", true, ""},
        {"a message that is a number", R"({"success":false,"error":{"message":404}})", true, "404"},
        {"success", R"({"success":true,"error":{"code":0,"message":"api response ok"},)" + card + "}", false, ""},
        {"success as text", R"({"success":"false",)" + card + "}", false, ""},
        {"no success field", "{" + card + "}", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TodayBoard> board = ReadTodayBoard(c.json);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->refused, c.refused);
        EXPECT_EQ(board->errorMessage, c.message);
        // Rows are empty exactly when refused, even when a card with items came along.
        EXPECT_EQ(board->rows.empty(), c.refused);
    }
    // An answer that is neither a refusal nor a list gives nullopt.
    EXPECT_FALSE(ReadTodayBoard(R"({"success":true})")) << "no refusal, and no list";
}

// The filters an answer names: `data.tag[]` entries whose chosen choice can be read.
TEST(TodayBoard, ReadsTheChosenFilters) {
    // The fixture names both kinds; the unfiltered category is kept as a filter at index 0.
    const std::optional<TodayBoard> korea = ReadTodayBoard(FixturePage("today-teleplay-korea.json"));
    ASSERT_TRUE(korea);
    EXPECT_EQ(korea->filters, (std::vector<TodayFilter>{{"category", "全部类型", 0}, {"country", "韩国", 6}}));

    struct Case {
        const char* name;
        std::string tags;
        std::vector<TodayFilter> filters;
    };
    // A filter is kept only when curIndex, as a number or as text, points inside content and the
    // choice there is text. A missing typeName is kept as an empty name. Entries that are not
    // objects, and a tag that is no list, are skipped.
    const Case cases[] = {
        {"none", "[]", {}},
        {"not a list", R"({"typeName":"category","content":["全部"],"curIndex":0})", {}},
        {"curIndex as text",
         R"([{"typeName":"category","content":["全部","SUV"],"curIndex":"1"}])",
         {{"category", "SUV", 1}}},
        {"curIndex past the choices", R"([{"typeName":"category","content":["全部"],"curIndex":1}])", {}},
        {"negative curIndex", R"([{"typeName":"category","content":["全部"],"curIndex":-1}])", {}},
        {"no curIndex", R"([{"typeName":"category","content":["全部"]}])", {}},
        {"a choice that is no text", R"([{"typeName":"category","content":[7],"curIndex":0}])", {}},
        {"no content", R"([{"typeName":"category","curIndex":0}])", {}},
        {"no typeName", R"([{"content":["全部"],"curIndex":0}])", {{"", "全部", 0}}},
        {"entries that are no objects",
         R"([1,"category",null,{"typeName":"country","content":["日本"],"curIndex":0}])",
         {{"country", "日本", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // data.tag sits beside cards; a card with empty content still reads as a board.
        const std::optional<TodayBoard> board =
            ReadTodayBoard(R"({"data":{"cards":[{"typeName":"car","content":[]}],"tag":)" + c.tags + "}}");
        ASSERT_TRUE(board);
        EXPECT_EQ(board->filters, c.filters);
    }
}

// A list is a board's only when its tab and every filter it names as chosen are the board's; a board that is
// not narrowed by a kind of filter takes the whole of it. Where the filters must be named (a page reached by
// an old address), a filtered board needs each of its own named.
TEST(TodayBoard, TakesAListOnlyForItsOwnBoard) {
    const Successor movie{"movie"};
    const Successor romance{"movie", "爱情"};
    const Successor korea{"teleplay", "", "韩国"};
    const Successor both{"teleplay", "爱情", "韩国"};
    const TodayFilter allTypes{"category", "全部类型", 0};
    const TodayFilter love{"category", "爱情", 1};
    const TodayFilter comedy{"category", "喜剧", 2};
    const TodayFilter allRegions{"country", "全部地区", 0};
    const TodayFilter korean{"country", "韩国", 6};
    struct Case {
        const char* name;
        std::string tab;
        std::vector<TodayFilter> filters;
        Successor successor;
        bool unnamed; // taken when the filters need not be named
        bool named;   // taken when they must be
    };
    // The tab must match. A chosen filter at index 0, or whose choice is 全部, counts as the whole
    // of its kind; any other choice must be the successor's own for that kind. In the unnamed mode
    // a kind the successor narrows may go unnamed; in the named mode each must appear. Unknown
    // kinds such as year are ignored, a kind chosen twice differently fails, and an empty
    // Successor takes nothing.
    const Case cases[] = {
        {"whole list, no filters named", "movie", {}, movie, true, true},
        {"whole list, its filters named", "movie", {allTypes, allRegions}, movie, true, true},
        {"whole list named by a first choice of another name", "movie", {{"category", "不限", 0}}, movie, true, true},
        {"whole list named by 全部 elsewhere", "movie", {{"category", "全部", 3}}, movie, true, true},
        {"filtered list for the whole board", "movie", {love, allRegions}, movie, false, false},
        {"another tab", "teleplay", {}, movie, false, false},
        {"the chosen filter", "movie", {love, allRegions}, romance, true, true},
        {"another filter", "movie", {comedy, allRegions}, romance, false, false},
        {"the whole list", "movie", {allTypes, allRegions}, romance, false, false},
        {"no filters named", "movie", {}, romance, true, false},
        {"only the other kind named", "movie", {allRegions}, romance, true, false},
        {"unknown kinds are ignored", "movie", {love, {"year", "2024", 3}}, romance, true, true},
        {"the chosen country", "teleplay", {allTypes, korean}, korea, true, true},
        {"a country for the whole board", "teleplay", {allTypes, korean}, Successor{"teleplay"}, false, false},
        {"country and category", "teleplay", {love, korean}, both, true, true},
        {"one of the two", "teleplay", {allTypes, korean}, both, false, false},
        {"a kind named twice, once otherwise", "movie", {love, comedy}, romance, false, false},
        {"a board without successor", "", {}, Successor{}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TodayBoard board;
        board.tab = c.tab;
        board.filters = c.filters;
        EXPECT_EQ(IsListOf(board, c.successor, false), c.unnamed);
        EXPECT_EQ(IsListOf(board, c.successor, true), c.named);
        // The same tab and filters stop matching once the board is a refusal.
        board.refused = true;
        EXPECT_FALSE(IsListOf(board, c.successor, false)) << "a refusal is no list";
    }
}

TEST(TodayBoard, ReadsWhatItCanOfOddLists) {
    struct Case {
        const char* name;
        std::string card;
        std::vector<std::string> keywords;
    };
    // Lists that are not arrays give no rows but still a board, and non-object entries are
    // skipped. topContent rows come before content rows. An entry without a word is replaced by
    // its own content items, one level only: deeper nesting yields a row with an empty keyword. An
    // entry with a word keeps its place and its nested items are ignored.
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
    // The fixture's third row has an emoji in keyword, description and percent-encoded address.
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
    // A null address gives an empty text rather than rejecting the item.
    EXPECT_EQ(bare->rows[0].desc, "7") << "a number is read as its text, as every other field";
    EXPECT_EQ(bare->rows[0].url, "");
}

// The real captures, cross-checked against another JSON library: every item in order, with its word, its
// search index, its mark, its description and address, the pinned items first, and never the sponsored entry.
// Between them they hold two pinned items, none, a sponsored entry among 51 items, a tag "5" and words with
// zero-width characters.
TEST(TodayBoard, ReadsTheRealCaptures) {
    struct Case {
        const char* name;
        std::size_t pinned;
        std::size_t rows;
    };
    // Each case gives how many pinned items and rows the capture must yield once sponsored entries
    // are left out.
    const Case cases[] = {
        {"2024-01-13", 1, 51},           {"2024-02-05-two-pinned", 2, 52}, {"2024-02-24-zero-width", 1, 51},
        {"2025-03-15-no-pinned", 0, 50}, {"2025-11-23-sponsored", 1, 51},  {"2026-03-16", 1, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = Capture(c.name);
        // Capture returns an empty text when the file is absent. When shared pages are required
        // that is a failure; otherwise the test is skipped.
        if (json.empty()) {
            if (testsupport::SharedPagesRequired())
                FAIL() << "the capture is missing from " << TOVALEN_SHARED_PAGES << "/today";
            GTEST_SKIP() << "the shared captures of today's site are not here";
        }
        // The expected rows come from nlohmann::json, independently of the reader under test.
        const nlohmann::json card = nlohmann::json::parse(json).at("data").at("cards").at(0);
        std::vector<Shown> expected;
        std::vector<std::pair<std::string, std::string>> texts;
        // Pinned items come from topContent and are listed first. Items with a negative index or a
        // brandInfo are skipped. A pinned rank shows 置顶, others show index plus one. Tag "1" is 新,
        // "3" is 热, anything else is "-". The trend is expected as "-" for every item.
        for (const auto& [list, pinned] : {std::pair{card.at("topContent"), true}, {card.at("content"), false}}) {
            for (const nlohmann::json& item : list) {
                if (item.at("index").get<int>() < 0 || item.contains("brandInfo"))
                    continue;
                const std::string tag = item.at("hotTag");
                expected.push_back({pinned ? "置顶" : std::to_string(item.at("index").get<int>() + 1), item.at("word"),
                                    tag == "1"   ? "新"
                                    : tag == "3" ? "热"
                                                 : "-",
                                    item.at("hotScore"), "-"});
                texts.emplace_back(item.at("desc"), item.at("url"));
            }
        }
        ASSERT_EQ(expected.size(), c.rows);

        const std::optional<TodayBoard> board = ReadTodayBoard(json);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->tab, "realtime");
        EXPECT_EQ(board->updateTime, card.at("updateTime").get<std::string>());
        EXPECT_EQ(ShownRows(board->rows), expected);
        ASSERT_EQ(board->rows.size(), texts.size());
        std::size_t pinned = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(board->rows[i].desc, texts[i].first);
            EXPECT_EQ(board->rows[i].url, texts[i].second);
            EXPECT_FALSE(board->rows[i].url.empty());
            // Adding the bool counts the pinned rows.
            pinned += board->rows[i].pinned;
        }
        EXPECT_EQ(pinned, c.pinned);
        // Each is the real-time list and names its whole as chosen: the real-time board takes it, a filtered
        // board of the same tab would not.
        EXPECT_TRUE(IsListOf(*board, SuccessorOf(1), true));
        EXPECT_FALSE(IsListOf(*board, Successor{"realtime", "爱情"}, false));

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
