#pragma once
// Finding a board of the catalogue from what a user types: a BoardId, a board's name, CATEGORY/BOARD or
// the name of its list on today's site (TAB or TAB/FILTER).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_catalogue.h"

namespace tovalen::cli {

/// A board of the catalogue with the category it sits under. Texts are UTF-8.
struct CatalogueBoard {
    std::string_view category;
    std::string_view text;
    int boardId = 0;
    boards::Successor successor; ///< its tab is empty when the board has no successor on today's site

    /// The board's name where it is unique in the catalogue, else boards::QualifiedBoardName ("电影/全部").
    std::string Label() const;
};

/// Every board of the catalogue in its order (categories and the root left out).
std::span<const CatalogueBoard> CatalogueBoards();

/// The board the real-time board is, fetched when no board is named.
const CatalogueBoard& RealtimeBoard();

/// What a typed board text names: exactly one board, several (the text is ambiguous), or none.
struct BoardChoice {
    std::optional<CatalogueBoard> board;
    /// The boards an ambiguous text names, in catalogue order; empty otherwise.
    std::vector<CatalogueBoard> candidates;
};

/// Reads `text` as a BoardId in decimal, a board's name, CATEGORY/BOARD or the name of a successor list as
/// `--list-boards` shows it ("movie", "movie/爱情", "car/MPV"; ASCII letters in any case). A tab alone names its
/// whole list, or, where no board is that, each board of the tab. Two catalogue entries with the same
/// BoardId are the same board: the first one is chosen.
BoardChoice ChooseBoard(std::string_view text);

/// The candidates as "电影/全部 26, 电视剧/全部 4, ...".
std::string CandidateList(std::span<const CatalogueBoard> candidates);

} // namespace tovalen::cli
