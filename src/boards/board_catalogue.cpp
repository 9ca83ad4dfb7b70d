/*
 * Holds the fixed 100-node board tree as a constexpr table in pre-order and answers lookups over
 * it by BoardId. Compile-time checks tie the address constants together and keep every filter text
 * free of characters that JSON would need escaped. FindBoard, SuccessorOf, SuccessorTab and
 * QualifiedBoardName all scan the table front to back, so when two boards share a BoardId the
 * earlier node wins. BoardUrl and BoardCaption only join a prefix to a number or a text.
 */
#include "boards/board_catalogue.h"

#include <array>

namespace tovalen::boards {

namespace {

static_assert(BoardUrlPrefix.substr(0, 7) == "http://" && BoardUrlPrefix.substr(7, BoardHost.size()) == BoardHost &&
              BoardUrlPrefix.substr(7 + BoardHost.size()) == "/buzz?b=");
// Likewise DefaultBoardUrl must be the prefix followed by "1", the number that RealtimeBoardId
// holds.
static_assert(DefaultBoardUrl.substr(0, BoardUrlPrefix.size()) == BoardUrlPrefix &&
              DefaultBoardUrl.substr(BoardUrlPrefix.size()) == "1");

// Text, BoardId, level, bold, open, successor (tab, category filter, country filter). "手机", "网页游戏" and
// "搞笑" carry the open flag although they have no children; it shows nothing. 28 boards live on as a list of
// today's site, most of them as a filtered one (电视剧/言情 is its teleplay list of the category 爱情); the others
// have no counterpart there: 今日/七日热点 are not the real-time list, and the site has no lists of people,
// technology, shows, cartoons, daily life or travel, nor the other genres.
// clang-format off
constexpr std::array<BoardNode, 100> Nodes{{
    {"Tovalen单", 0, 1, false, true},
    {"热点", 0, 2, true, true},
    {"实时热点", 1, 3, false, false, {"realtime"}},
    {"今日热点", 341, 3, false, false},
    {"七日热点", 42, 3, false, false},
    {"民生热点", 342, 3, false, false, {"livelihood"}},
    {"娱乐热点", 344, 3, false, false},
    {"体育热点", 11, 3, false, false},
    {"人物", 0, 2, true, false},
    {"热点人物", 258, 3, false, false},
    {"名家人物", 258, 3, false, false},
    {"公益人物", 612, 3, false, false},
    {"财经人物", 261, 3, false, false},
    {"体坛人物", 255, 3, false, false},
    {"主持人", 454, 3, false, false},
    {"历史人物", 259, 3, false, false},
    {"互联网人物", 257, 3, false, false},
    {"女明星", 1570, 3, false, false},
    {"男明星", 1569, 3, false, false},
    {"欧美明星", 491, 3, false, false},
    {"科技", 0, 2, true, false},
    {"手机", 1566, 3, false, true},
    {"软件", 1627, 3, false, false},
    {"电影", 0, 2, true, false},
    {"爱情", 338, 3, false, false, {"movie", "爱情"}},
    {"喜剧", 340, 3, false, false, {"movie", "喜剧"}},
    {"惊悚", 339, 3, false, false, {"movie", "惊悚"}},
    {"科幻", 437, 3, false, false, {"movie", "科幻"}},
    {"剧情", 337, 3, false, false, {"movie", "剧情"}},
    {"全部", 26, 3, false, false, {"movie"}},
    {"电视剧", 0, 2, true, false},
    {"偶像", 349, 3, false, false},
    {"言情", 350, 3, false, false, {"teleplay", "爱情"}},
    {"古装", 351, 3, false, false, {"teleplay", "古装"}},
    {"家庭伦理", 448, 3, false, false},
    {"美剧", 452, 3, false, false, {"teleplay", "", "欧美"}},
    {"韩剧", 453, 3, false, false, {"teleplay", "", "韩国"}},
    {"日剧", 466, 3, false, false, {"teleplay", "", "日本"}},
    {"港剧", 464, 3, false, false, {"teleplay", "", "中国香港"}},
    {"台剧", 465, 3, false, false, {"teleplay", "", "中国台湾"}},
    {"泰剧", 467, 3, false, false},
    {"全部", 4, 3, false, false, {"teleplay"}},
    {"综艺", 0, 2, true, false},
    {"访谈综艺", 439, 3, false, false},
    {"情感综艺", 440, 3, false, false},
    {"选秀综艺", 441, 3, false, false},
    {"内地综艺", 368, 3, false, false},
    {"港台综艺", 369, 3, false, false},
    {"全部", 19, 3, false, false},
    {"动漫", 0, 2, true, false},
    {"搞笑", 442, 3, false, true},
    {"益智", 443, 3, false, false},
    {"冒险", 444, 3, false, false},
    {"情感", 623, 3, false, false},
    {"国产", 445, 3, false, false},
    {"日本", 446, 3, false, false},
    {"欧美", 447, 3, false, false},
    {"全部", 23, 3, false, false},
    {"小说", 0, 2, true, false},
    {"奇幻玄幻", 353, 3, false, false, {"novel", "玄幻"}},
    {"都市言情", 355, 3, false, false, {"novel", "都市"}},
    {"武侠仙侠", 354, 3, false, false, {"novel", "武侠"}},
    {"青春校园", 1508, 3, false, false, {"novel", "青春"}},
    {"穿越架空", 1509, 3, false, false},
    {"惊悚悬疑", 356, 3, false, false},
    {"历史军事", 459, 3, false, false, {"novel", "历史"}},
    {"游戏竞技", 1512, 3, false, false, {"novel", "游戏"}},
    {"耽美同人", 1510, 3, false, false},
    {"文学经典", 1513, 3, false, false},
    {"全部", 7, 3, false, false, {"novel"}},
    {"游戏", 0, 2, true, false},
    {"网页游戏", 173, 3, false, true},
    {"网络游戏", 62, 3, false, false, {"game", "网络游戏"}},
    {"手机游戏", 524, 3, false, false, {"game", "手机游戏"}},
    {"单机游戏", 451, 3, false, false, {"game", "单机游戏"}},
    {"汽车", 0, 2, true, false},
    {"热搜汽车", 1540, 3, false, false, {"car"}},
    {"微型车", 1543, 3, false, false},
    {"小型车", 1544, 3, false, false},
    {"中级车", 1545, 3, false, false},
    {"豪华车", 1548, 3, false, false},
    {"MPV", 1549, 3, false, false, {"car", "MPV"}},
    {"汽车月度榜", 1564, 3, false, false},
    {"生活", 0, 2, true, false},
    {"旅游城市", 302, 3, false, false},
    {"风景名胜", 14, 3, false, false},
    {"博物馆", 1579, 3, false, false},
    {"宠物", 24, 3, false, false},
    {"小吃", 1434, 3, false, false},
    {"畅销书", 450, 3, false, false},
    {"高校", 12, 3, false, false},
    {"化妆品", 1565, 3, false, false},
    {"奢侈品", 270, 3, false, false},
    {"慈善公益组织", 167, 3, false, false},
    {"旅游", 0, 2, true, false},
    {"岛屿", 1590, 3, false, false},
    {"国内景点", 1581, 3, false, false},
    {"国外景点", 1582, 3, false, false},
    {"中国名镇", 1591, 3, false, false},
    {"中国名山", 1592, 3, false, false},
}};
// clang-format on

// The filters go into the endpoint's `tag` JSON as they stand (TodayTagJson).
constexpr bool FiltersNeedNoEscaping() {
    // Only the category and country filters are scanned; a double quote or backslash in either
    // filter of any of the 100 nodes makes the static_assert below fail at compile time.
    for (const BoardNode& node : Nodes) {
        for (const std::string_view filter : {node.successor.category, node.successor.country}) {
            if (filter.find_first_of("\"\\") != std::string_view::npos)
                return false;
        }
    }
    return true;
}
static_assert(FiltersNeedNoEscaping());

} // namespace

std::span<const BoardNode> BoardCatalogue() {
    // The span views the static table, so it stays valid for the whole program and the nodes are
    // never copied.
    return Nodes;
}

const BoardNode* FindBoard(int boardId) {
    // 0 and below are never a board's number, so they return nullptr without a scan.
    if (boardId <= 0)
        return nullptr;
    for (const BoardNode& node : Nodes) {
        // The first match wins: 258 belongs to both 热点人物 and 名家人物, and this returns 热点人物.
        if (node.level == 3 && node.boardId == boardId)
            return &node;
    }
    return nullptr;
}

std::string Successor::Name() const {
    std::string name(tab);
    for (const std::string_view filter : {category, country}) {
        // An empty tab drops the filters too, and an empty filter adds no slash: {"teleplay", "",
        // "韩国"} gives "teleplay/韩国", not "teleplay//韩国".
        if (!name.empty() && !filter.empty()) {
            name += '/';
            name += filter;
        }
    }
    return name;
}

Successor SuccessorOf(int boardId) {
    const BoardNode* board = FindBoard(boardId);
    // A board without a successor keeps the default-constructed Successor in the table, so both
    // paths give an empty tab and Exists() false.
    return board ? board->successor : Successor();
}

std::string_view SuccessorTab(int boardId) {
    // The view refers to the table's static literal, not to the temporary Successor, so it
    // outlives this call.
    return SuccessorOf(boardId).tab;
}

std::string BoardUrl(int boardId, std::string_view prefix) {
    // The root and the categories have BoardId 0, so they get no address.
    if (boardId <= 0)
        return {};
    std::string url(prefix);
    // For example, 42 with the default prefix gives BoardUrlPrefix followed by "42".
    url += std::to_string(boardId);
    return url;
}

std::string QualifiedBoardName(int boardId) {
    std::string_view category;
    // The walk relies on pre-order: the last level-2 node seen before a board is its category. 338
    // gives "电影/爱情", and 26 gives "电影/全部".
    for (const BoardNode& node : Nodes) {
        if (node.level == 2)
            category = node.text;
        else if (node.level == 3 && node.boardId == boardId && boardId > 0)
            return std::string(category) + "/" + std::string(node.text);
    }
    // Unknown numbers, 0 and negatives come back as plain decimal; for example, 9999 gives "9999".
    return std::to_string(boardId);
}

std::string BoardCaption(std::string_view nodeText) {
    // For example, "电影" gives CaptionPrefix followed by "电影"; the text is appended without any
    // check or conversion.
    std::string caption(CaptionPrefix);
    caption += nodeText;
    return caption;
}

} // namespace tovalen::boards
