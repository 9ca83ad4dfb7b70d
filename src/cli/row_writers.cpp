/*
 * Renders one fetched board as TSV lines without a header, CSV records under a fixed header, or
 * one indented JSON object that also names the board, the row source, the tab and the site's
 * update time. Mark and trend go out as their look's name in all three forms, and texts in TSV and
 * CSV pass through text::AppendTsvField and text::AppendCsvField.
 */
#include "cli/row_writers.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "boards/row_looks.h"
#include "text/delimited_fields.h"

namespace tovalen::cli {

namespace {

using text::AppendCsvField;
using text::AppendTsvField;

using Json = nlohmann::ordered_json;

std::string_view PinnedText(bool pinned) {
    return pinned ? "true" : "false";
}

std::string PreviousRankText(const std::optional<int>& rank) {
    return rank ? std::to_string(*rank) : std::string();
}

/// A number when `text` is all digits (and fits), null when it is empty, else the text as it is.
Json NumberOrText(const std::string& text) {
    if (text.empty())
        return nullptr;
    std::uint64_t number = 0;
    // from_chars must consume the whole text: "12" gives 12, "12k" stops at 'k' and stays text,
    // "-3" fails on the sign and stays text, and "18446744073709551616" overflows std::uint64_t
    // and stays text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size())
        return number;
    return text;
}

// RowSource::None, or any value outside the listed cases, gives an empty view, which TextOrNull
// turns into JSON null.
std::string_view SourceName(boards::RowSource source) {
    switch (source) {
    case boards::RowSource::OldSitePage:
        return "board-page";
    case boards::RowSource::TodayIsland:
        return "today-page";
    case boards::RowSource::TodayEndpoint:
        return "today-api";
    case boards::RowSource::None:
        break;
    }
    return {};
}

Json TextOrNull(std::string_view text) {
    if (text.empty())
        return nullptr;
    return std::string(text);
}

} // namespace

// Every line has exactly seven fields and six TABs, because a missing previous rank is written as
// an empty field rather than left out; an empty span gives an empty string.
std::string RowsAsTsv(std::span<const boards::BoardRow> rows) {
    std::string out;
    for (const boards::BoardRow& row : rows) {
        AppendTsvField(out, row.rank);
        out += '\t';
        AppendTsvField(out, row.keyword);
        out += '\t';
        out += boards::LookOf(row.mark).name;
        out += '\t';
        AppendTsvField(out, row.index);
        out += '\t';
        out += boards::LookOf(row.trend).name;
        out += '\t';
        out += PinnedText(row.pinned);
        out += '\t';
        out += PreviousRankText(row.previousRank);
        out += '\n';
    }
    return out;
}

std::string RowsAsCsv(std::span<const boards::BoardRow> rows) {
    // The header is written even for an empty span, so no rows yields just this one line.
    std::string out = "rank,keyword,mark,index,trend,pinned,previousRank\r\n";
    for (const boards::BoardRow& row : rows) {
        AppendCsvField(out, row.rank);
        out += ',';
        AppendCsvField(out, row.keyword);
        out += ',';
        out += boards::LookOf(row.mark).name;
        out += ',';
        AppendCsvField(out, row.index);
        out += ',';
        out += boards::LookOf(row.trend).name;
        out += ',';
        out += PinnedText(row.pinned);
        out += ',';
        out += PreviousRankText(row.previousRank);
        out += "\r\n";
    }
    return out;
}

std::string BoardAsJson(const CatalogueBoard& board, const boards::BoardOutcome& outcome) {
    Json rows = Json::array();
    for (const boards::BoardRow& row : outcome.rows) {
        // A pinned row whose rank holds any non-digit, such as a label, gets null. Otherwise
        // NumberOrText decides: an empty rank is null, "7" is 7, and an unpinned "abc" stays the
        // text "abc". ordered_json keeps the keys in the order written here.
        Json& added = rows.emplace_back(Json{
            {"rank", row.pinned && row.rank.find_first_not_of("0123456789") != std::string::npos
                         ? Json(nullptr)
                         : NumberOrText(row.rank)},
            {"keyword", row.keyword},
            {"mark", boards::LookOf(row.mark).name},
            {"index", NumberOrText(row.index)},
            {"trend", boards::LookOf(row.trend).name},
            {"pinned", row.pinned},
            {"previousRank", row.previousRank ? Json(*row.previousRank) : Json(nullptr)},
        });
        // Today's site summarises each headline in a sentence and links its search; the old pages do neither.
        if (!row.desc.empty())
            added["desc"] = row.desc;
        if (!row.url.empty())
            added["url"] = row.url;
    }
    // updateTime goes through NumberOrText, so a digits-only site time becomes a number, a missing
    // one becomes null, and any other text stays as it is.
    const Json document{
        {"category", board.category},     {"board", board.text},
        {"boardId", board.boardId},       {"source", TextOrNull(SourceName(outcome.source))},
        {"tab", TextOrNull(outcome.tab)}, {"updateTime", NumberOrText(outcome.siteUpdateTime)},
        {"rows", std::move(rows)},
    };
    // Texts from the site are UTF-8 already; a stray invalid byte becomes U+FFFD instead of an exception.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace tovalen::cli
