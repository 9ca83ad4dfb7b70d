#include "boards/today_board.h"

#include <algorithm>
#include <charconv>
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

// A sponsored entry sits among the ranked items with a negative `index` (-100 in every capture) and its
// advertiser's `brandInfo`; either one marks it. Nothing else counts as an advertisement.
bool IsSponsored(const object& item) {
    element value;
    if (item.at_key("brandInfo").get(value) == simdjson::SUCCESS && !value.is_null())
        return true;
    if (item.at_key("index").get(value) != simdjson::SUCCESS)
        return false;
    double number = 0;
    if (value.get_double().get(number) == simdjson::SUCCESS) // any number, whole or not
        return number < 0;
    std::string_view text;
    return value.get_string().get(text) == simdjson::SUCCESS && text.size() > 1 && text[0] == '-' &&
           text.find_first_not_of("0123456789", 1) == std::string_view::npos;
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
        if (!IsSponsored(item))
            rows.push_back(RowOf(item, pinned));
    }
}

// The filters of `data.tag[]` whose chosen choice can be read.
std::vector<TodayFilter> FiltersOf(const element& root) {
    std::vector<TodayFilter> filters;
    array entries;
    if (root.at_pointer("/data/tag").get_array().get(entries) != simdjson::SUCCESS)
        return filters;
    for (const element entry : entries) {
        object tag;
        array choices;
        if (entry.get_object().get(tag) != simdjson::SUCCESS ||
            tag.at_key("content").get_array().get(choices) != simdjson::SUCCESS)
            continue;
        const std::string current = TextOf(tag, "curIndex");
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(current.data(), current.data() + current.size(), index);
        std::string_view chosen;
        if (current.empty() || error != std::errc() || end != current.data() + current.size() ||
            choices.at(index).get_string().get(chosen) != simdjson::SUCCESS)
            continue;
        filters.push_back({TextOf(tag, "typeName"), std::string(chosen), index});
    }
    return filters;
}

// Whether a number token of the JSON text is one that simdjson cannot hold: a whole number beyond 64 bits, or
// one with a fraction or exponent beyond the range of a double. `integer` says which form it has.
bool IsOversizedNumber(std::string_view token, bool& integer) {
    integer = token.find_first_of(".eE") == std::string_view::npos;
    const char* first = token.data();
    const char* last = first + token.size();
    std::errc error{};
    if (!integer) {
        double number = 0;
        error = std::from_chars(first, last, number).ec;
    } else if (token.front() == '-') {
        std::int64_t number = 0;
        error = std::from_chars(first, last, number).ec;
    } else {
        std::uint64_t number = 0;
        error = std::from_chars(first, last, number).ec;
    }
    return error == std::errc::result_out_of_range;
}

// simdjson rejects a whole document for one number that it cannot hold, yet such a number is one field of one
// item that is unknown, not a broken answer. The copy that is read instead has each of them replaced: a whole
// number by a string of its digits (a search index keeps them, a rank needs fewer), any other by null. nullopt
// when there is nothing to replace, so that the text stays rejected.
std::optional<std::string> WithoutOversizedNumbers(std::string_view json) {
    std::string copy;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            // Past the string, whose escapes may hide a quote.
            for (++i; i < json.size() && json[i] != '"'; ++i)
                i += json[i] == '\\';
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++i;
            continue;
        }
        const std::size_t end = std::min(json.find_first_not_of("0123456789+-.eE", i), json.size());
        const std::string_view token = json.substr(i, end - i);
        bool integer = false;
        if (IsOversizedNumber(token, integer)) {
            copy.append(json.substr(copied, i - copied));
            if (integer) {
                copy += '"';
                copy += token;
                copy += '"';
            } else {
                copy += "null";
            }
            copied = end;
        }
        i = end;
    }
    if (copied == 0)
        return std::nullopt;
    copy.append(json.substr(copied));
    return copy;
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
    simdjson::error_code error = parser.parse(json.data(), json.size()).get(root);
    std::optional<std::string> readable;
    if (error == simdjson::NUMBER_ERROR && (readable = WithoutOversizedNumbers(json)))
        error = parser.parse(*readable).get(root);
    if (error != simdjson::SUCCESS)
        return std::nullopt;

    TodayBoard board;
    bool success = true;
    if (root.at_key("success").get_bool().get(success) == simdjson::SUCCESS && !success) {
        board.refused = true;
        object failure;
        if (root.at_key("error").get_object().get(failure) == simdjson::SUCCESS)
            board.errorMessage = TextOf(failure, "message");
        return board;
    }
    object card;
    if (root.at_pointer("/data/cards/0").get_object().get(card) != simdjson::SUCCESS)
        return std::nullopt;

    board.tab = TextOf(card, "typeName");
    board.updateTime = TextOf(card, "updateTime");
    element list;
    if (card.at_key("topContent").get(list) == simdjson::SUCCESS)
        AppendRows(list, true, board.rows);
    if (card.at_key("content").get(list) == simdjson::SUCCESS)
        AppendRows(list, false, board.rows);
    board.filters = FiltersOf(root);
    return board;
}

bool IsListOf(const TodayBoard& board, const Successor& successor, bool filtersNamed) {
    if (board.refused || successor.tab.empty() || board.tab != successor.tab)
        return false;
    const struct {
        std::string_view kind;
        std::string_view wanted;
    } kinds[] = {{"category", successor.category}, {"country", successor.country}};
    for (const auto& kind : kinds) {
        bool named = false;
        for (const TodayFilter& filter : board.filters) {
            if (filter.kind != kind.kind)
                continue;
            named = true;
            // Every list names its whole first ("全部类型", "全部地区", "全部").
            const bool whole = filter.index == 0 || filter.chosen.starts_with("全部");
            if (kind.wanted.empty() ? !whole : filter.chosen != kind.wanted)
                return false;
        }
        if (filtersNamed && !kind.wanted.empty() && !named)
            return false;
    }
    return true;
}

} // namespace tovalen::boards
