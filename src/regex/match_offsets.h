#pragma once
// Inside the regex library: how a list of matches is kept.

#include <cstdint>
#include <limits>

namespace tovalen::regex::detail {

/// A list of matches is kept as code-unit offsets into the decoded subject: per match, the start and end of the
/// match, then of each group; a group that took no part has UnsetOffset for both.
inline constexpr std::uint32_t UnsetOffset = std::numeric_limits<std::uint32_t>::max();

} // namespace tovalen::regex::detail
