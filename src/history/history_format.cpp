#include "history/history_format.h"

#include <cstdio>
#include <ctime>

namespace tovalen::history {

namespace {

constexpr std::array<std::string_view, 6> JsonKeys = {"time", "board", "rank", "mark", "index", "trend"};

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

std::string_view TrendText(Trend trend) {
    switch (trend) {
    case Trend::Up:
        return "▲";
    case Trend::Down:
        return "▼";
    case Trend::Same:
        return "-";
    case Trend::None:
        break;
    }
    return "";
}

void AppendTsvField(std::string& out, std::string_view field) {
    for (const char c : field)
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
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
    if (localtime_r(&seconds, &local) == nullptr)
        return {};
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(text + length, sizeof text - length, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

std::array<std::string, 6> HistoryFields(const HistoryPoint& point, const BoardNamer& boardName) {
    return {
        LocalIsoTime(point.fetchedAt),
        boardName ? boardName(point.boardId) : std::to_string(point.boardId),
        point.rank == 0 ? std::string("置顶") : std::to_string(point.rank),
        std::string(MarkText(point.mark)),
        point.searchIndex ? std::to_string(*point.searchIndex) : std::string(),
        std::string(TrendText(point.trend)),
    };
}

std::string FormatHistory(const std::vector<HistoryPoint>& points, OutputFormat format, const BoardNamer& boardName) {
    std::string out;
    for (const HistoryPoint& point : points) {
        const std::array<std::string, 6> fields = HistoryFields(point, boardName);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            switch (format) {
            case OutputFormat::Tsv:
                if (i > 0)
                    out += '\t';
                AppendTsvField(out, fields[i]);
                break;
            case OutputFormat::Csv:
                if (i > 0)
                    out += ',';
                AppendCsvField(out, fields[i]);
                break;
            case OutputFormat::Json:
                out += i == 0 ? "{" : ",";
                AppendJsonString(out, JsonKeys[i]);
                out += ':';
                AppendJsonString(out, fields[i]);
                break;
            }
        }
        if (format == OutputFormat::Json)
            out += '}';
        out += '\n';
    }
    return out;
}

} // namespace tovalen::history
