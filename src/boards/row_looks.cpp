/*
 * Holds one table of looks for marks and one for trends, each indexed by the enumerator's number,
 * and answers both ways from them: LookOf indexes the table, and the glyph lookups scan it for a
 * matching glyph.
 */
#include "boards/row_looks.h"

#include <array>

namespace tovalen::boards {

namespace {

// Indexed by the enumerators' numbers.
constexpr std::array<RowLook, 3> MarkLooks{{
    {"-", listcolour::Black, ""},     // Mark::None
    {"新", listcolour::Red, "新"},    // Mark::New
    {"热", listcolour::Orange, "热"}, // Mark::Hot
}};

constexpr std::array<RowLook, 4> TrendLooks{{
    {"", listcolour::Black, ""},      // Trend::None: the source said nothing
    {"-", listcolour::Black, "same"}, // Trend::Same
    {"▲", listcolour::Red, "up"},     // Trend::Up
    {"▼", listcolour::Green, "down"}, // Trend::Down
}};

// An enumerator added after Hot or Down without a row of its own stops the build here.
static_assert(static_cast<std::size_t>(Mark::Hot) + 1 == MarkLooks.size());
static_assert(static_cast<std::size_t>(Trend::Down) + 1 == TrendLooks.size());

// Glyphs within each table differ, so the index of the first match is the only match. Trend's ""
// finds Trend::None, and "-" finds Trend::Same.
template <typename Value, std::size_t Count>
std::optional<Value> ValueOfGlyph(const std::array<RowLook, Count>& looks, std::string_view glyph) {
    for (std::size_t i = 0; i < looks.size(); ++i)
        if (looks[i].glyph == glyph)
            return static_cast<Value>(i);
    return std::nullopt;
}

} // namespace

const RowLook& LookOf(Mark mark) {
    const auto i = static_cast<std::size_t>(mark);
    // A value outside the table falls back to entry 0, so a Mark cast from 7 shows as a black "-".
    return i < MarkLooks.size() ? MarkLooks[i] : MarkLooks[0];
}

const RowLook& LookOf(Trend trend) {
    const auto i = static_cast<std::size_t>(trend);
    return i < TrendLooks.size() ? TrendLooks[i] : TrendLooks[0];
}

std::optional<Mark> MarkOfGlyph(std::string_view utf8) {
    return ValueOfGlyph<Mark>(MarkLooks, utf8);
}

std::optional<Trend> TrendOfGlyph(std::string_view utf8) {
    return ValueOfGlyph<Trend>(TrendLooks, utf8);
}

} // namespace tovalen::boards
