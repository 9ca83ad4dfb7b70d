/*
 * Turns a page's rank and search-index texts into numbers; anything but plain digits, even a sign
 * or empty text, gives nothing.
 */
#include "history/snapshot.h"

#include <algorithm>

namespace tovalen::history {

namespace {

template <typename Number> std::optional<Number> ParseDigits(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits ||
        !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Nine or eighteen digits stay below the int and int64 limits, so the sum cannot overflow.
    Number value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

std::optional<int> ParseRank(std::string_view text) {
    return ParseDigits<int>(text, 9);
}

std::optional<std::int64_t> ParseSearchIndex(std::string_view text) {
    return ParseDigits<std::int64_t>(text, 18);
}

} // namespace tovalen::history
