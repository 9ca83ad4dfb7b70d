#pragma once
// The fixed tree of board categories and boards shown on the left of the main window, the form of a board's
// address and of the caption that names it, and the list of today's ranking site that succeeds a board.

#include <span>
#include <string>
#include <string_view>

namespace tovalen::boards {

/// A board's counterpart on today's ranking site: one of its lists (a tab), narrowed by the filters that the
/// site's board page and endpoint take (`tag`). Texts are UTF-8; an empty one means "not narrowed".
struct Successor {
    std::string_view tab{};      ///< "realtime", "movie", ...; "" when the board has no counterpart
    std::string_view category{}; ///< the `category` filter ("爱情", "MPV"), or ""
    std::string_view country{};  ///< the `country` filter ("韩国"), or ""

    bool Exists() const { return !tab.empty(); }
    bool Filtered() const { return !category.empty() || !country.empty(); }
    /// The tab followed by each filter after a slash: "movie/爱情", "teleplay/韩国", "realtime"; "" when the
    /// board has no counterpart.
    std::string Name() const;

    friend bool operator==(const Successor&, const Successor&) = default;
};

/// One node of the catalogue. Texts are UTF-8; BoardId 0 marks the root and the categories.
struct BoardNode {
    std::string_view text;
    int boardId = 0;
    int level = 1; ///< 1 the root, 2 a category, 3 a board
    bool bold = false;
    bool open = false; ///< its children are shown when the tree is built
    /// The list of today's ranking site that this board lives on as; its tab is "" when it has none.
    Successor successor{};
};

/// The host of the ranking site's board pages.
inline constexpr std::string_view BoardHost = "top.baidu.com";
/// "http://" + BoardHost + "/buzz?b="; a board's address is this followed by its BoardId.
inline constexpr std::string_view BoardUrlPrefix = "http://top.baidu.com/buzz?b=";
/// The address of the real-time board (BoardId 1), fetched at start.
inline constexpr std::string_view DefaultBoardUrl = "http://top.baidu.com/buzz?b=1";
/// The product name, two spaces, an em dash and two spaces; a caption is this followed by a node's text.
inline constexpr std::string_view CaptionPrefix = "Tovalen  \u2014  ";

/// The BoardId of the real-time board, shown at start.
inline constexpr int RealtimeBoardId = 1;

/// The 100 nodes in pre-order: each node before its children, the children before the next sibling.
std::span<const BoardNode> BoardCatalogue();

/// `prefix` followed by `boardId` in decimal; empty for a node that is not a board (BoardId 0 or less).
std::string BoardUrl(int boardId, std::string_view prefix = BoardUrlPrefix);

/// The list of today's ranking site that succeeds the board (28 boards have one); an empty Successor for a
/// board without one and for BoardId 0.
Successor SuccessorOf(int boardId);

/// The tab of the board's successor: "realtime", "livelihood", "novel", "movie", "teleplay", "car", "game", or
/// "" for a board without one (and for BoardId 0).
std::string_view SuccessorTab(int boardId);

/// The first board node (level 3) with `boardId`, or nullptr when no board has it.
const BoardNode* FindBoard(int boardId);

/// The board's category and name, "热点/实时热点" or "电影/全部" (board names repeat across categories), for the
/// first board node with `boardId`; its number in decimal when the catalogue has no such board.
std::string QualifiedBoardName(int boardId);

/// CaptionPrefix followed by the node's text (UTF-8).
std::string BoardCaption(std::string_view nodeText);

} // namespace tovalen::boards
