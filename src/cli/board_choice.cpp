/*
 * Resolves a user's board text against the catalogue's boards. MakeCatalogueBoards flattens the
 * catalogue once into a static list. ChooseBoard then tries an id, "category/name" or a plain
 * name, then the successor's name, then its tab, stopping at the first step that matches. Decide
 * turns the matches into one board or a list of candidates, which CandidateList spells out.
 */
#include "cli/board_choice.h"

#include <algorithm>
#include <charconv>

#include "boards/board_catalogue.h"

namespace tovalen::cli {

namespace {

std::vector<CatalogueBoard> MakeCatalogueBoards() {
    std::vector<CatalogueBoard> result;
    std::string_view category;
    for (const boards::BoardNode& node : boards::BoardCatalogue()) {
        // A board takes the text of the nearest level-2 node before it as its category. Level-3
        // nodes with an id of 0 or less are skipped.
        if (node.level == 2)
            category = node.text;
        else if (node.level == 3 && node.boardId > 0)
            result.push_back(CatalogueBoard{category, node.text, node.boardId, boards::SuccessorOf(node.boardId)});
    }
    return result;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal also requires equal lengths. Non-ASCII bytes are compared as
    // they are.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

/// One board for a single match, or for several that are all the same board; else the candidates.
BoardChoice Decide(std::vector<CatalogueBoard> matches) {
    BoardChoice choice;
    if (matches.empty())
        return choice;
    const int boardId = matches.front().boardId;
    // Several matches with one id, such as a board listed under two categories, count as a single
    // board.
    if (std::all_of(matches.begin(), matches.end(),
                    [boardId](const CatalogueBoard& b) { return b.boardId == boardId; }))
        choice.board = matches.front();
    else
        choice.candidates = std::move(matches);
    return choice;
}

} // namespace

// Scans the whole list on each call. A text shared by more than one board is qualified so that the
// label tells them apart.
std::string CatalogueBoard::Label() const {
    const auto boards = CatalogueBoards();
    const auto sameText =
        std::count_if(boards.begin(), boards.end(), [this](const CatalogueBoard& other) { return other.text == text; });
    return sameText > 1 ? boards::QualifiedBoardName(boardId) : std::string(text);
}

std::span<const CatalogueBoard> CatalogueBoards() {
    // Built on the first call, and the same list is returned after that.
    static const std::vector<CatalogueBoard> boards = MakeCatalogueBoards();
    return boards;
}

const CatalogueBoard& RealtimeBoard() {
    // Requires the catalogue to hold a board with RealtimeBoardId, because the position found is
    // dereferenced directly.
    const auto boards = CatalogueBoards();
    return *std::find_if(boards.begin(), boards.end(),
                         [](const CatalogueBoard& b) { return b.boardId == boards::RealtimeBoardId; });
}

BoardChoice ChooseBoard(std::string_view text) {
    const auto boards = CatalogueBoards();
    std::vector<CatalogueBoard> matches;
    const auto keep = [&](auto&& predicate) {
        std::copy_if(boards.begin(), boards.end(), std::back_inserter(matches), predicate);
    };

    int boardId = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), boardId);
    // Only a text that is wholly an integer is read as an id. "12" is tried as board 12 and never
    // as a name. "12a" and "" fall through to the names.
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
        keep([boardId](const CatalogueBoard& b) { return b.boardId == boardId; });
        return Decide(std::move(matches));
    }

    // Splits at the first slash: "电影/爱情" gives category "电影" and name "爱情", both matched exactly.
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        const std::string_view category = text.substr(0, slash);
        const std::string_view name = text.substr(slash + 1);
        keep([&](const CatalogueBoard& b) { return b.category == category && b.text == name; });
    } else {
        keep([text](const CatalogueBoard& b) { return b.text == text; });
    }
    // The names of today's lists ("movie/爱情") share no text with the catalogue's ("电影/爱情").
    if (matches.empty())
        keep([text](const CatalogueBoard& b) {
            return b.successor.Exists() && EqualsIgnoringAsciiCase(b.successor.Name(), text);
        });
    // The tab is tried last, and only when neither a name nor a successor's name matched.
    if (matches.empty())
        keep([text](const CatalogueBoard& b) {
            return b.successor.Exists() && EqualsIgnoringAsciiCase(b.successor.tab, text);
        });
    return Decide(std::move(matches));
}

std::string CandidateList(std::span<const CatalogueBoard> candidates) {
    std::string list;
    for (const CatalogueBoard& board : candidates) {
        if (!list.empty())
            list += ", ";
        list += boards::QualifiedBoardName(board.boardId);
        list += ' ';
        // Each candidate is written as its qualified name and id, joined by ", ", such as "A 12, B
        // 34".
        list += std::to_string(board.boardId);
    }
    return list;
}

} // namespace tovalen::cli
