/*
 * Reads the ranking endpoint's JSON into a TodayBoard with nlohmann-json, following root, then
 * "data", then the first element of "cards". The tab and update time come from that card. Pinned
 * rows from "topContent" come first, then ranked rows from "content". Malformed JSON or a missing
 * level gives nullopt, while missing row fields only leave empty strings.
 */
#include "today_board_nlohmann.h"

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace tovalen::bench {
namespace {

using boards::BoardRow;
using boards::Mark;
using boards::Trend;
using nlohmann::json;

// Strings come back as they are and integers (signed or unsigned) in decimal; an absent key or any
// other type gives an empty string.
std::string TextOf(const json& item, const char* key) {
    const auto found = item.find(key);
    if (found == item.end())
        return {};
    if (found->is_string())
        return found->get_ref<const std::string&>();
    if (found->is_number_integer())
        return found->is_number_unsigned() ? std::to_string(found->get<std::uint64_t>())
                                           : std::to_string(found->get<std::int64_t>());
    return {};
}

// The rank is the zero-based "index" plus one, so "0" gives "1". The 18-digit limit keeps stoll
// and the +1 inside int64; anything empty or non-numeric gives an empty rank.
std::string RankOf(const json& item) {
    const std::string index = TextOf(item, "index");
    if (index.empty() || index.size() > 18 || index.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return std::to_string(std::stoll(index) + 1);
}

// An absent or non-string "hotChange" is None, but an unrecognised string counts as Same.
Trend TrendOf(const json& item) {
    const auto found = item.find("hotChange");
    if (found == item.end() || !found->is_string())
        return Trend::None;
    const std::string& change = found->get_ref<const std::string&>();
    if (change == "up" || change == "rise")
        return Trend::Up;
    if (change == "down" || change == "fall")
        return Trend::Down;
    return Trend::Same;
}

// An outer item without "word" that holds a "content" array stands for its inner items. Passing
// outer=false stops the flattening after one level.
void AppendRows(const json& list, bool pinned, std::vector<BoardRow>& rows, bool outer = true) {
    if (!list.is_array())
        return;
    for (const json& item : list) {
        if (!item.is_object())
            continue;
        if (outer && !item.contains("word")) {
            const auto nested = item.find("content");
            if (nested != item.end() && nested->is_array()) {
                AppendRows(*nested, pinned, rows, false);
                continue;
            }
        }
        BoardRow row;
        row.rank = pinned ? std::string("置顶") : RankOf(item);
        row.keyword = TextOf(item, "word");
        const std::string tag = TextOf(item, "hotTag");
        row.mark = tag == "1" ? Mark::New : tag == "3" ? Mark::Hot : Mark::None;
        row.index = TextOf(item, "hotScore");
        row.trend = TrendOf(item);
        row.pinned = pinned;
        rows.push_back(std::move(row));
    }
}

} // namespace

std::optional<boards::TodayBoard> ReadTodayBoardNlohmann(std::string_view text) {
    // With exceptions off, malformed input yields a discarded value instead of throwing.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return std::nullopt;
    const auto data = root.find("data");
    if (data == root.end() || !data->is_object())
        return std::nullopt;
    const auto cards = data->find("cards");
    if (cards == data->end() || !cards->is_array() || cards->empty() || !(*cards)[0].is_object())
        return std::nullopt;
    const json& card = (*cards)[0];
    boards::TodayBoard board;
    board.tab = TextOf(card, "typeName");
    board.updateTime = TextOf(card, "updateTime");
    if (const auto top = card.find("topContent"); top != card.end())
        AppendRows(*top, true, board.rows);
    if (const auto content = card.find("content"); content != card.end())
        AppendRows(*content, false, board.rows);
    return board;
}

} // namespace tovalen::bench
