#pragma once
// A keyword's history as the command line prints it, in the same forms as a board: TSV, CSV (RFC 4180) or
// JSON, one line per snapshot, times in the local time zone. All UTF-8.

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output_format.h"
#include "history/snapshot.h"

namespace tovalen::cli {

/// The board's name as printed; the default is boards::QualifiedBoardName ("热点/实时热点").
using BoardNamer = std::function<std::string(int boardId)>;

/// `time` in the local time zone (TZ) as ISO 8601 with its offset: "2026-03-16T08:00:00+08:00".
std::string LocalIsoTime(std::chrono::sys_seconds time);

/// The texts of one snapshot: time, board, rank ("置顶" for the pinned item), mark ("新", "热" or ""), search
/// index (digits or "") and trend ("up", "down", "same" or "").
std::array<std::string, 6> HistoryFields(const history::HistoryPoint& point, const BoardNamer& boardName = {});

/// One line per snapshot, no header, the six fields separated by TABs and ended by LF; a backslash, TAB, LF
/// or CR inside a text is written as \\, \t, \n or \r.
std::string HistoryAsTsv(const std::vector<history::HistoryPoint>& points, const BoardNamer& boardName = {});

/// RFC 4180: the header line time,board,rank,mark,index,trend, then one record per snapshot, every line
/// ended by CR LF.
std::string HistoryAsCsv(const std::vector<history::HistoryPoint>& points, const BoardNamer& boardName = {});

/// One JSON object, {"keyword": ..., "snapshots": [...]}, with one snapshot per line: time, board, boardId,
/// rank (null for the pinned item), pinned, mark, index (null when the page gave none) and trend.
std::string HistoryAsJson(std::string_view keyword, const std::vector<history::HistoryPoint>& points,
                          const BoardNamer& boardName = {});

/// The history of `keyword` in `format`.
std::string FormatHistory(std::string_view keyword, const std::vector<history::HistoryPoint>& points,
                          OutputFormat format, const BoardNamer& boardName = {});

} // namespace tovalen::cli
