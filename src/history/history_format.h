#pragma once
// A keyword's history as text: one line per snapshot in TSV, CSV or JSON Lines, with local times.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/snapshot.h"

namespace tovalen::history {

enum class OutputFormat { Tsv, Csv, Json };

/// "tsv", "csv" or "json"; empty for anything else.
std::optional<OutputFormat> ParseOutputFormat(std::string_view name);

/// The board's name as printed; the default prints the board number.
using BoardNamer = std::function<std::string(int boardId)>;

/// `time` in the local time zone (TZ) as ISO 8601 with its offset: "2026-03-16T08:00:00+08:00".
std::string LocalIsoTime(std::chrono::sys_seconds time);

/// The texts printed for one point: time, board, rank ("置顶" for the pinned item), mark ("新", "热" or ""),
/// search index (digits or "") and trend ("▲", "▼", "-" or "").
std::array<std::string, 6> HistoryFields(const HistoryPoint& point, const BoardNamer& boardName = {});

/// One line per point, each ended by "\n": fields separated by tabs (tabs and line breaks inside a field
/// become spaces), CSV quoted where needed, or one JSON object per line whose values are the same texts.
std::string FormatHistory(const std::vector<HistoryPoint>& points, OutputFormat format,
                          const BoardNamer& boardName = {});

} // namespace tovalen::history
