/*
 * Turns a keyword's history points into TSV, CSV or one JSON document, chosen by FormatHistory.
 * The TSV and CSV writers take six texts per point from HistoryFields, while the JSON writer
 * builds its own keys and writes null for a pinned rank or a missing index. Each writer wraps the
 * caller's namer in OncePerBoard, so a board id is named once per call however many points share
 * it. Times are printed in local time with their UTC offset.
 */
#include "history/history_format.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include "history/board_snapshot.h"
#include "text/delimited_fields.h"

namespace tovalen::history {

namespace {

using text::AppendCsvField;
using text::AppendTsvField;

std::string_view MarkText(Mark mark) {
    switch (mark) {
    case Mark::New:
        return "新";
    case Mark::Hot:
        return "热";
    case Mark::None:
        break;
    }
    return "";
}

std::string_view TrendName(Trend trend) {
    switch (trend) {
    case Trend::Up:
        return "up";
    case Trend::Down:
        return "down";
    case Trend::Same:
        return "same";
    case Trend::None:
        break;
    }
    return "";
}

std::string NameOf(int boardId, const BoardNamer& boardName) {
    return boardName ? boardName(boardId) : BoardName(boardId);
}

// Names each board once per output: a history holds a few boards and many snapshots.
BoardNamer OncePerBoard(const BoardNamer& boardName) {
    // The cache is held by shared_ptr because std::function needs a copyable callable, and every
    // copy of the lambda must keep using the same map.
    return [boardName, names = std::make_shared<std::map<int, std::string>>()](int boardId) {
        // try_emplace adds an empty name only for an unseen id; `added` says whether the namer
        // still has to run for it.
        auto [name, added] = names->try_emplace(boardId);
        if (added)
            name->second = NameOf(boardId, boardName);
        return name->second;
    };
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view name) {
    // Names are matched exactly: "TSV" or " csv" give nullopt.
    if (name == "tsv")
        return OutputFormat::Tsv;
    if (name == "csv")
        return OutputFormat::Csv;
    if (name == "json")
        return OutputFormat::Json;
    return std::nullopt;
}

std::string LocalIsoTime(std::chrono::sys_seconds time) {
    const std::time_t seconds = static_cast<std::time_t>(time.time_since_epoch().count());
    std::tm local{};
    // A time that cannot be converted prints as an empty string rather than a partial one.
    if (localtime_r(&seconds, &local) == nullptr)
        return {};
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // tm_gmtoff is seconds east of UTC. For example, -12600 gives 210 minutes, which prints as
    // "-03:30" after the 19 characters from strftime.
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(text + length, sizeof text - length, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

// Rank 0 prints the pinned word instead of a number. A missing index, Mark::None and Trend::None
// each print as empty text.
std::array<std::string, 6> HistoryFields(const HistoryPoint& point, const BoardNamer& boardName) {
    return {
        LocalIsoTime(point.fetchedAt),
        NameOf(point.boardId, boardName),
        point.rank == 0 ? std::string("置顶") : std::to_string(point.rank),
        std::string(MarkText(point.mark)),
        point.searchIndex ? std::to_string(*point.searchIndex) : std::string(),
        std::string(TrendName(point.trend)),
    };
}

std::string HistoryAsTsv(const std::vector<HistoryPoint>& points, const BoardNamer& boardName) {
    const BoardNamer name = OncePerBoard(boardName);
    std::string out;
    for (const HistoryPoint& point : points) {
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

std::string HistoryAsCsv(const std::vector<HistoryPoint>& points, const BoardNamer& boardName) {
    const BoardNamer name = OncePerBoard(boardName);
    // Unlike TSV, CSV starts with a header row and ends each line with CRLF.
    std::string out = "time,board,rank,mark,index,trend\r\n";
    for (const HistoryPoint& point : points) {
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

std::string HistoryAsJson(std::string_view keyword, const std::vector<HistoryPoint>& points,
                          const BoardNamer& boardName) {
    const BoardNamer name = OncePerBoard(boardName);
    std::string out = "{\"keyword\": ";
    AppendJsonString(out, keyword);
    out += ", \"snapshots\": [";
    for (std::size_t i = 0; i < points.size(); ++i) {
        const HistoryPoint& point = points[i];
        out += i == 0 ? "\n  {\"time\": " : ",\n  {\"time\": ";
        AppendJsonString(out, LocalIsoTime(point.fetchedAt));
        out += ", \"board\": ";
        AppendJsonString(out, name(point.boardId));
        out += ", \"boardId\": " + std::to_string(point.boardId);
        // A pinned point has no rank number, so rank is null and the pinned flag carries it.
        out += ", \"rank\": " + (point.rank == 0 ? std::string("null") : std::to_string(point.rank));
        out += point.rank == 0 ? ", \"pinned\": true" : ", \"pinned\": false";
        out += ", \"mark\": ";
        AppendJsonString(out, MarkText(point.mark));
        out += ", \"index\": " + (point.searchIndex ? std::to_string(*point.searchIndex) : std::string("null"));
        out += ", \"trend\": ";
        AppendJsonString(out, TrendName(point.trend));
        out += '}';
    }
    // With no points the array closes on the same line, giving "[]".
    out += points.empty() ? "]}\n" : "\n]}\n";
    return out;
}

std::string FormatHistory(std::string_view keyword, const std::vector<HistoryPoint>& points, OutputFormat format,
                          const BoardNamer& boardName) {
    switch (format) {
    case OutputFormat::Csv:
        return HistoryAsCsv(points, boardName);
    case OutputFormat::Json:
        return HistoryAsJson(keyword, points, boardName);
    case OutputFormat::Tsv:
        // Tsv breaks out to the call below the switch, so any value the switch does not name also
        // gets TSV.
        break;
    }
    return HistoryAsTsv(points, boardName);
}

} // namespace tovalen::history
