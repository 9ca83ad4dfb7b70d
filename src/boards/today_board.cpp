#include "boards/today_board.h"

#include <cstdint>
#include <cstring>

#include <simdjson.h>

namespace tovalen::boards {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

constexpr std::string_view IslandStart = "<!--s-data:";
constexpr std::string_view IslandEnd = "-->";

// A string field as it stands, a whole number as its decimal text; anything else (missing, null, a float, an
// object) is "".
std::string TextOf(const object& item, std::string_view key) {
    element value;
    if (item.at_key(key).get(value) != simdjson::SUCCESS)
        return {};
    std::string_view text;
    if (value.get_string().get(text) == simdjson::SUCCESS)
        return std::string(text);
    std::int64_t number = 0;
    if (value.get_int64().get(number) == simdjson::SUCCESS)
        return std::to_string(number);
    std::uint64_t large = 0;
    if (value.get_uint64().get(large) == simdjson::SUCCESS)
        return std::to_string(large);
    return {};
}

// "index" counts from 0 and the rank from 1. A rank that is not a whole number from 0 on stays empty.
std::string RankOf(const object& item) {
    const std::string index = TextOf(item, "index");
    if (index.empty() || index.size() > 18 || index.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return std::to_string(std::stoll(index) + 1);
}

Mark MarkOf(const object& item) {
    const std::string tag = TextOf(item, "hotTag");
    if (tag == "1")
        return Mark::New;
    if (tag == "3")
        return Mark::Hot;
    return Mark::None; // "0", and the tags whose meaning is unknown
}

// Every capture says "same"; the words for a rise and a fall are a guess in both spellings the site uses
// elsewhere. A trend that is present but unknown shows as steady.
Trend TrendOf(const object& item) {
    std::string_view change;
    if (item.at_key("hotChange").get_string().get(change) != simdjson::SUCCESS)
        return Trend::None;
    if (change == "up" || change == "rise")
        return Trend::Up;
    if (change == "down" || change == "fall")
        return Trend::Down;
    return Trend::Same;
}

BoardRow RowOf(const object& item, bool pinned) {
    BoardRow row;
    row.rank = pinned ? std::string(PinnedRank) : RankOf(item);
    row.keyword = TextOf(item, "word");
    row.mark = MarkOf(item);
    row.index = TextOf(item, "hotScore");
    row.trend = TrendOf(item);
    row.pinned = pinned;
    row.desc = TextOf(item, "desc");
    row.url = TextOf(item, "url");
    return row;
}

// The items of a list. In the mobile layout an entry without a "word" of its own holds the items in its
// "content" list, one level deeper; deeper nesting is not read.
void AppendRows(const element& list, bool pinned, std::vector<BoardRow>& rows, bool outer = true) {
    array items;
    if (list.get_array().get(items) != simdjson::SUCCESS)
        return;
    for (const element entry : items) {
        object item;
        if (entry.get_object().get(item) != simdjson::SUCCESS)
            continue;
        element nested;
        if (outer && item.at_key("word").error() == simdjson::NO_SUCH_FIELD &&
            item.at_key("content").get(nested) == simdjson::SUCCESS && nested.is_array()) {
            AppendRows(nested, pinned, rows, false);
            continue;
        }
        rows.push_back(RowOf(item, pinned));
    }
}

// The C library's memmem is about twice as fast as string_view::find on a page of markup, where the first
// character of the marker ("<") comes every few bytes.
std::size_t Find(std::string_view text, std::string_view marker) {
    if (text.size() < marker.size()) // also keeps a null data() away from memmem
        return std::string_view::npos;
    const void* found = memmem(text.data(), text.size(), marker.data(), marker.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}

} // namespace

std::optional<std::string_view> FindDataIsland(std::string_view page) {
    const std::size_t start = Find(page, IslandStart);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = page.substr(start + IslandStart.size());
    return rest.substr(0, Find(rest, IslandEnd));
}

std::optional<TodayBoard> ReadTodayBoard(std::string_view json) {
    // The DOM parser checks the whole text (UTF-8 included) before anything is read, so a document cut short
    // anywhere yields no rows at all rather than the rows before the cut.
    simdjson::dom::parser parser;
    element root;
    if (parser.parse(json.data(), json.size()).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    object card;
    if (root.at_pointer("/data/cards/0").get_object().get(card) != simdjson::SUCCESS)
        return std::nullopt;

    TodayBoard board;
    board.tab = TextOf(card, "typeName");
    board.updateTime = TextOf(card, "updateTime");
    element list;
    if (card.at_key("topContent").get(list) == simdjson::SUCCESS)
        AppendRows(list, true, board.rows);
    if (card.at_key("content").get(list) == simdjson::SUCCESS)
        AppendRows(list, false, board.rows);
    return board;
}

} // namespace tovalen::boards
