#pragma once
// ReadTodayBoard written with nlohmann-json instead of simdjson: the same mapping, for the benchmark that
// chose between the two libraries.

#include <optional>
#include <string_view>

#include "boards/today_board.h"

namespace tovalen::bench {

std::optional<boards::TodayBoard> ReadTodayBoardNlohmann(std::string_view json);

} // namespace tovalen::bench
