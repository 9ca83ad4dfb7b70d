#pragma once
// Inside the regex library: replacing matches the way ECMAScript's String.prototype.replace does.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovalen::regex::detail {

/// `subject` with every match in `offsets` (laid out as in match_offsets.h, `groupCount` groups a match) replaced
/// by `replacement`, in which $$, $&, $`, $', $n and $nn stand for what ECMAScript gives them and any other "$"
/// stands for itself.
std::u16string ReplaceMatches(std::u16string_view subject, std::span<const std::uint32_t> offsets,
                              std::size_t groupCount, std::u16string_view replacement);

} // namespace tovalen::regex::detail
