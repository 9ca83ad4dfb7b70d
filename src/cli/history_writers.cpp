/*
 * Turns a keyword's list of HistoryPoint into TSV, CSV or JSON text; FormatHistory picks the
 * writer. Each writer wraps the caller's board namer in a cache for that one call, so each board
 * is named once. TSV and CSV rows come from HistoryFields. JSON is built as an ordered object and
 * then laid out by hand, so that each snapshot sits on a line of its own. LocalIsoTime gives every
 * format the same time text.
 */
#include "cli/history_writers.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "boards/board_catalogue.h"
#include "boards/row_looks.h"
#include "text/delimited_fields.h"

namespace tovalen::cli {

namespace {

using text::AppendCsvField;
using text::AppendTsvField;

using Json = nlohmann::ordered_json;

std::string NameOf(int boardId, const BoardNamer& boardName) {
    // An empty namer falls back to the catalogue's qualified name.
    return boardName ? boardName(boardId) : boards::QualifiedBoardName(boardId);
}

// Names each board once per output: a history holds a few boards and many snapshots.
BoardNamer OncePerBoard(const BoardNamer& boardName) {
    // The map sits behind a shared_ptr because std::function needs a copyable callable, and copies
    // of it must share one cache. try_emplace inserts an empty name, and it is filled only on that
    // first insertion.
    return [boardName, names = std::make_shared<std::map<int, std::string>>()](int boardId) {
        auto [name, added] = names->try_emplace(boardId);
        if (added)
            name->second = NameOf(boardId, boardName);
        return name->second;
    };
}

// A stray invalid byte in a text becomes U+FFFD instead of an exception.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A value on one line, with a space after each colon and comma.
std::string OneLine(const Json& value) {
    // Recurses into nested values; a scalar is written by Dump alone.
    if (!value.is_structured())
        return Dump(value);
    std::string out = value.is_object() ? "{" : "[";
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it != value.begin())
            out += ", ";
        if (value.is_object()) {
            out += Dump(it.key());
            out += ": ";
        }
        out += OneLine(it.value());
    }
    out += value.is_object() ? "}" : "]";
    return out;
}

// The document's own members on its first line and each element of a list member on a line of its own, so that
// line tools can still count and cut the snapshots.
std::string OneElementALine(const Json& document) {
    // Expects an object. {"keyword": "x", "snapshots": [a, b]} becomes `{"keyword": "x",
    // "snapshots": [`, then "  a," and "  b" on lines of their own, then "]}". An empty list stays
    // "[]" on the first line.
    std::string out = "{";
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it != document.begin())
            out += ", ";
        out += Dump(it.key());
        out += ": ";
        const Json& value = it.value();
        if (!value.is_array() || value.empty()) {
            out += OneLine(value);
            continue;
        }
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            out += i == 0 ? "\n  " : ",\n  ";
            out += OneLine(value[i]);
        }
        out += "\n]";
    }
    out += "}\n";
    return out;
}

} // namespace

std::string LocalIsoTime(std::chrono::sys_seconds time) {
    const std::time_t seconds = static_cast<std::time_t>(time.time_since_epoch().count());
    std::tm local{};
    // Formats with the TZ zone; if the conversion fails the time text is empty.
    if (localtime_r(&seconds, &local) == nullptr)
        return {};
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // tm_gmtoff is the zone's offset east of UTC in seconds. 28800 gives 480 minutes, "+08:00";
    // -12600 gives 210 minutes, "-03:30".
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(text + length, sizeof text - length, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

std::array<std::string, 6> HistoryFields(const history::HistoryPoint& point, const BoardNamer& boardName) {
    return {
        LocalIsoTime(point.fetchedAt),
        NameOf(point.boardId, boardName),
        point.rank == 0 ? std::string(boards::PinnedRank) : std::to_string(point.rank),
        std::string(boards::LookOf(point.mark).name),
        point.searchIndex ? std::to_string(*point.searchIndex) : std::string(),
        std::string(boards::LookOf(point.trend).name),
    };
}

std::string HistoryAsTsv(const std::vector<history::HistoryPoint>& points, const BoardNamer& boardName) {
    const BoardNamer name = OncePerBoard(boardName);
    std::string out;
    for (const history::HistoryPoint& point : points) {
        const std::array<std::string, 6> fields = HistoryFields(point, name);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += '\t';
            AppendTsvField(out, fields[i]);
        }
        out += '\n';
    }
    return out;
}

std::string HistoryAsCsv(const std::vector<history::HistoryPoint>& points, const BoardNamer& boardName) {
    const BoardNamer name = OncePerBoard(boardName);
    std::string out = "time,board,rank,mark,index,trend\r\n";
    for (const history::HistoryPoint& point : points) {
        const std::array<std::string, 6> fields = HistoryFields(point, name);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += ',';
            AppendCsvField(out, fields[i]);
        }
        out += "\r\n";
    }
    return out;
}

std::string HistoryAsJson(std::string_view keyword, const std::vector<history::HistoryPoint>& points,
                          const BoardNamer& boardName) {
    const BoardNamer name = OncePerBoard(boardName);
    Json snapshots = Json::array();
    for (const history::HistoryPoint& point : points) {
        // A pinned item gets a null rank and pinned true, instead of the "置顶" text that TSV and
        // CSV print.
        const bool pinned = point.rank == 0;
        snapshots.push_back(Json{
            {"time", LocalIsoTime(point.fetchedAt)},
            {"board", name(point.boardId)},
            {"boardId", point.boardId},
            {"rank", pinned ? Json(nullptr) : Json(point.rank)},
            {"pinned", pinned},
            {"mark", boards::LookOf(point.mark).name},
            {"index", point.searchIndex ? Json(*point.searchIndex) : Json(nullptr)},
            {"trend", boards::LookOf(point.trend).name},
        });
    }
    return OneElementALine(Json{{"keyword", keyword}, {"snapshots", std::move(snapshots)}});
}

std::string FormatHistory(std::string_view keyword, const std::vector<history::HistoryPoint>& points,
                          OutputFormat format, const BoardNamer& boardName) {
    // Tsv, and any value the switch does not name, falls through to TSV.
    switch (format) {
    case OutputFormat::Csv:
        return HistoryAsCsv(points, boardName);
    case OutputFormat::Json:
        return HistoryAsJson(keyword, points, boardName);
    case OutputFormat::Tsv:
        break;
    }
    return HistoryAsTsv(points, boardName);
}

} // namespace tovalen::cli
