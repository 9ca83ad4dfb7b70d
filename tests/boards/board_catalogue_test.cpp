/*
 * Tests the board catalogue, a flat pre-order array of 100 nodes from BoardCatalogue: one root,
 * then 12 categories, each followed by its boards. They also test the lookups built on that array:
 * BoardUrl and BoardCaption, SuccessorOf and SuccessorTab, FindBoard and QualifiedBoardName. The
 * cases pin every category to its array index, so inserting or removing a board moves the expected
 * position of each later category. Where two boards share an id, the lookups return the first in
 * array order.
 */
#include "boards/board_catalogue.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovalen::boards {
namespace {

// Splits on white space, so a case string such as "手机=1566 软件=1627" becomes two expected entries;
// a board text holding a space would break this table.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

TEST(BoardCatalogue, RootAndSize) {
    const auto nodes = BoardCatalogue();
    // 100 is the root plus the 12 categories and 87 boards counted below.
    ASSERT_EQ(nodes.size(), 100u);
    EXPECT_EQ(nodes[0].text, "Tovalen单");
    EXPECT_EQ(nodes[0].level, 1);
    EXPECT_EQ(nodes[0].boardId, 0);
    EXPECT_TRUE(nodes[0].open);
    EXPECT_FALSE(nodes[0].bold);
    int categories = 0;
    int boards = 0;
    // With the root skipped, every other node must be a category (level 2) or a board (level 3).
    for (const BoardNode& node : nodes.subspan(1)) {
        EXPECT_TRUE(node.level == 2 || node.level == 3) << node.text;
        categories += node.level == 2;
        boards += node.level == 3;
    }
    EXPECT_EQ(categories, 12);
    EXPECT_EQ(boards, 87);
}

// Each category at its pre-order position, followed by exactly its boards ("text=BoardId", in order).
TEST(BoardCatalogue, CategoriesHoldTheirBoardsInOrder) {
    struct Case {
        int position;
        std::string name;
        bool open;
        std::string boards;
    };
    const Case cases[] = {
        {1, "热点", true, "实时热点=1 今日热点=341 七日热点=42 民生热点=342 娱乐热点=344 体育热点=11"},
        {8, "人物", false,
         "热点人物=258 名家人物=258 公益人物=612 财经人物=261 体坛人物=255 主持人=454 历史人物=259 互联网人物=257 "
         "女明星=1570 男明星=1569 欧美明星=491"},
        {20, "科技", false, "手机=1566 软件=1627"},
        {23, "电影", false, "爱情=338 喜剧=340 惊悚=339 科幻=437 剧情=337 全部=26"},
        {30, "电视剧", false,
         "偶像=349 言情=350 古装=351 家庭伦理=448 美剧=452 韩剧=453 日剧=466 港剧=464 台剧=465 泰剧=467 全部=4"},
        {42, "综艺", false, "访谈综艺=439 情感综艺=440 选秀综艺=441 内地综艺=368 港台综艺=369 全部=19"},
        {49, "动漫", false, "搞笑=442 益智=443 冒险=444 情感=623 国产=445 日本=446 欧美=447 全部=23"},
        {58, "小说", false,
         "奇幻玄幻=353 都市言情=355 武侠仙侠=354 青春校园=1508 穿越架空=1509 惊悚悬疑=356 历史军事=459 "
         "游戏竞技=1512 耽美同人=1510 文学经典=1513 全部=7"},
        {70, "游戏", false, "网页游戏=173 网络游戏=62 手机游戏=524 单机游戏=451"},
        {75, "汽车", false, "热搜汽车=1540 微型车=1543 小型车=1544 中级车=1545 豪华车=1548 MPV=1549 汽车月度榜=1564"},
        {83, "生活", false,
         "旅游城市=302 风景名胜=14 博物馆=1579 宠物=24 小吃=1434 畅销书=450 高校=12 化妆品=1565 奢侈品=270 "
         "慈善公益组织=167"},
        {94, "旅游", false, "岛屿=1590 国内景点=1581 国外景点=1582 中国名镇=1591 中国名山=1592"},
    };
    const auto nodes = BoardCatalogue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A category's position is its pre-order index, and its boards sit at position+1+i; 科技 at
        // 20 with two boards puts the next category, 电影, at 23.
        const BoardNode& category = nodes[static_cast<std::size_t>(c.position)];
        EXPECT_EQ(category.text, c.name);
        EXPECT_EQ(category.level, 2);
        EXPECT_EQ(category.boardId, 0);
        EXPECT_TRUE(category.bold);
        EXPECT_EQ(category.open, c.open);

        const std::vector<std::string> expected = Words(c.boards);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const BoardNode& board = nodes[static_cast<std::size_t>(c.position) + 1 + i];
            const std::string actual = std::string(board.text) + "=" + std::to_string(board.boardId);
            EXPECT_EQ(actual, expected[i]);
            EXPECT_EQ(board.level, 3);
            EXPECT_FALSE(board.bold);
            // Exactly three boards are open: 手机, 网页游戏 and 搞笑, each the first board of a closed
            // category. Every other board must be closed.
            const bool openFlag = actual == "手机=1566" || actual == "网页游戏=173" || actual == "搞笑=442";
            EXPECT_EQ(board.open, openFlag) << actual;
        }
        // The next node is the next category, or the end of the catalogue.
        const std::size_t next = static_cast<std::size_t>(c.position) + 1 + expected.size();
        // The last case, 旅游 at 94 with five boards, gives next = 100, which equals nodes.size(),
        // the end of the catalogue.
        EXPECT_TRUE(next == nodes.size() || nodes[next].level == 2);
    }
}

TEST(BoardCatalogue, SharedAndRepeatedBoards) {
    int sharing258 = 0;
    std::set<int> allIds;
    for (const BoardNode& node : BoardCatalogue()) {
        if (node.level != 3)
            continue;
        // Only categories and the root carry id 0, so every board needs a positive id.
        EXPECT_GT(node.boardId, 0);
        // Two boards, 热点人物 and 名家人物, both use id 258.
        sharing258 += node.boardId == 258;
        // The five boards named 全部, in 电影, 电视剧, 综艺, 动漫 and 小说, must each carry a distinct id.
        if (node.text == "全部")
            allIds.insert(node.boardId);
    }
    EXPECT_EQ(sharing258, 2);
    EXPECT_EQ(allIds, (std::set<int>{26, 4, 19, 23, 7}));
}

TEST(BoardCatalogue, AddressesAndCaptions) {
    struct Case {
        int boardId;
        std::string nodeText;
        std::string address;
        std::string caption;
    };
    const Case cases[] = {
        {1, "实时热点", "http://top.baidu.com/buzz?b=1", "Tovalen  \u2014  实时热点"},
        {258, "名家人物", "http://top.baidu.com/buzz?b=258", "Tovalen  \u2014  名家人物"},
        {26, "全部", "http://top.baidu.com/buzz?b=26", "Tovalen  \u2014  全部"},
        {0, "热点", "", "Tovalen  \u2014  热点"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodeText);
        // The address is the default prefix with the id appended, and id 0 yields an empty
        // address. The caption wraps the node text after "Tovalen", two spaces either side of an
        // em dash.
        EXPECT_EQ(BoardUrl(c.boardId), c.address);
        EXPECT_EQ(BoardCaption(c.nodeText), c.caption);
    }
    EXPECT_EQ(BoardUrl(1), DefaultBoardUrl);
    // The second argument replaces the default prefix, so the same id can be pointed at a local
    // server.
    EXPECT_EQ(BoardUrl(341, "http://127.0.0.1:8080/buzz?b="), "http://127.0.0.1:8080/buzz?b=341");
}

// 28 boards live on as a list of today's ranking site, most of them filtered; every other node has none.
TEST(BoardCatalogue, Successors) {
    const std::set<std::pair<int, std::string>> expected = {
        {1, "realtime"},
        {342, "livelihood"},
        {338, "movie/爱情"},
        {340, "movie/喜剧"},
        {339, "movie/惊悚"},
        {437, "movie/科幻"},
        {337, "movie/剧情"},
        {26, "movie"},
        {350, "teleplay/爱情"},
        {351, "teleplay/古装"},
        {452, "teleplay/欧美"},
        {453, "teleplay/韩国"},
        {466, "teleplay/日本"},
        {464, "teleplay/中国香港"},
        {465, "teleplay/中国台湾"},
        {4, "teleplay"},
        {353, "novel/玄幻"},
        {355, "novel/都市"},
        {354, "novel/武侠"},
        {1508, "novel/青春"},
        {459, "novel/历史"},
        {1512, "novel/游戏"},
        {7, "novel"},
        {62, "game/网络游戏"},
        {524, "game/手机游戏"},
        {451, "game/单机游戏"},
        {1540, "car"},
        {1549, "car/MPV"},
    };
    std::set<std::pair<int, std::string>> found;
    for (const BoardNode& node : BoardCatalogue()) {
        // Nodes that are not boards must map to an empty Successor. SuccessorTab must always agree
        // with the tab inside SuccessorOf.
        EXPECT_EQ(SuccessorOf(node.boardId), node.level == 3 ? node.successor : Successor{}) << node.text;
        EXPECT_EQ(SuccessorTab(node.boardId), SuccessorOf(node.boardId).tab) << node.text;
        // Name joins tab, category and country with slashes and skips the empty parts, so
        // {"teleplay", "", "韩国"} gives "teleplay/韩国".
        if (node.successor.Exists())
            found.emplace(node.boardId, node.successor.Name());
        else
            EXPECT_EQ(node.successor, Successor{}) << node.text << ": filters without a tab";
    }
    EXPECT_EQ(found, expected);

    // The filters by kind: the series of a country are filtered by country, the rest by category.
    EXPECT_EQ(SuccessorOf(453), (Successor{"teleplay", "", "韩国"}));
    EXPECT_EQ(SuccessorOf(350), (Successor{"teleplay", "爱情", ""}));
    EXPECT_EQ(SuccessorOf(1549), (Successor{"car", "MPV", ""}));
    EXPECT_FALSE(SuccessorOf(26).Filtered());
    EXPECT_TRUE(SuccessorOf(465).Filtered());
    EXPECT_EQ((Successor{"teleplay", "爱情", "韩国"}).Name(), "teleplay/爱情/韩国");

    // Id 0 (root and categories) and ids with no board all fall back to the empty Successor and
    // the empty tab.
    EXPECT_EQ(SuccessorOf(0), Successor{});
    EXPECT_EQ(SuccessorTab(0), "");
    EXPECT_EQ(SuccessorTab(341), "");   // 今日热点 is not the real-time list
    EXPECT_EQ(SuccessorTab(258), "");   // 热点人物 has no successor
    EXPECT_EQ(SuccessorTab(467), "");   // 泰剧: the site has no such country
    EXPECT_EQ(SuccessorTab(99999), ""); // no such board
    EXPECT_EQ(Successor{}.Name(), "");
}

TEST(BoardCatalogue, RealtimeBoardIsShownAtStart) {
    // FindBoard returns a pointer into the catalogue, or nullptr for id 0 and for ids no board
    // carries, such as 2.
    const BoardNode* board = FindBoard(RealtimeBoardId);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->text, "实时热点");
    EXPECT_EQ(BoardCaption(board->text), "Tovalen  \u2014  实时热点");
    EXPECT_EQ(BoardUrl(RealtimeBoardId), DefaultBoardUrl);
    EXPECT_EQ(FindBoard(0), nullptr);
    EXPECT_EQ(FindBoard(2), nullptr);
    EXPECT_EQ(FindBoard(258)->text, "热点人物"); // the first of the two boards that share 258
}

TEST(BoardCatalogue, NamesBoardsWithTheirCategory) {
    // The category text comes before the board text. Ids with no board, including 0, fall back to
    // the number itself.
    EXPECT_EQ(QualifiedBoardName(1), "热点/实时热点");
    EXPECT_EQ(QualifiedBoardName(26), "电影/全部");
    EXPECT_EQ(QualifiedBoardName(7), "小说/全部");
    EXPECT_EQ(QualifiedBoardName(258), "人物/热点人物"); // the first of the two boards that share 258
    EXPECT_EQ(QualifiedBoardName(0), "0");
    EXPECT_EQ(QualifiedBoardName(99999), "99999");
}

} // namespace
} // namespace tovalen::boards
