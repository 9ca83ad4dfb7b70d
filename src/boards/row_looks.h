#pragma once
// How each mark and trend looks: its glyph in the list, its colour there and its name in the command line's
// output. Nothing else spells these.

#include <optional>
#include <string_view>

#include "boards/board_row.h"
#include "listcolour/cell_colour_registry.h"

namespace tovalen::boards {

/// The look of one mark or trend. Texts are UTF-8.
struct RowLook {
    std::string_view glyph;      ///< as the list shows it: "新", "热", "-"; "▲", "▼", "-", or "" for no trend
    listcolour::ColorRef colour; ///< the glyph's text colour; Black is the list's own
    std::string_view name;       ///< as the command line prints it: "新", "热", ""; "up", "down", "same", ""
};

/// The look of a mark: 新 in red, 热 in orange, "-" in black for none.
const RowLook& LookOf(Mark mark);
/// The look of a trend: ▲ in red, ▼ in green, "-" in black when steady, nothing when unknown.
const RowLook& LookOf(Trend trend);

/// The mark whose glyph is `utf8`; nullopt for any other text.
std::optional<Mark> MarkOfGlyph(std::string_view utf8);
/// The trend whose glyph is `utf8` (the empty glyph is Trend::None); nullopt for any other text.
std::optional<Trend> TrendOfGlyph(std::string_view utf8);

} // namespace tovalen::boards
