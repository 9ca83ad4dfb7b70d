#pragma once
// Finding the watched words in a board's keywords.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_row.h"

namespace tovalen::watch {

/// The form in which a keyword and a watched word are compared: text::KeywordKey (format characters removed,
/// spaces collapsed and trimmed) with ASCII letters in lower case.
std::string MatchKey(std::string_view utf8);

/// A row of a board whose keyword contains a watched word. A row that holds two words gives two matches.
struct Match {
    std::size_t row = 0; ///< the row's place in the rows that were matched
    std::string rank;    ///< the row's rank, as on the board
    std::string keyword; ///< the row's keyword, as the site sent it
    std::string word;    ///< the watched word, as the watch list has it

    friend bool operator==(const Match&, const Match&) = default;
};

/// The watched words, prepared once so that a board is searched for all of them in one pass over each of its
/// keywords (an Aho-Corasick automaton over the words' keys). Make one per watch list and use it for every
/// board; it is not changed by matching, so threads may share it.
class WatchMatcher {
public:
    WatchMatcher() = default;
    explicit WatchMatcher(std::span<const std::string> words);

    /// True when there is no word to find (none given, or each without a visible character).
    bool Empty() const { return m_words.empty(); }

    /// Every row whose keyword contains a word, compared by MatchKey: in row order and, within a row, in the
    /// order of the words. Words with the same key count as the first of them.
    std::vector<Match> Matches(std::span<const boards::BoardRow> rows) const;

private:
    struct Edge {
        unsigned char byte;
        std::int32_t target;
    };
    struct Node {
        std::uint32_t firstEdge = 0; ///< the node's edges in m_edges, sorted by byte
        std::uint32_t edgeCount = 0;
        std::int32_t failure = 0; ///< the node of the longest proper suffix that is also in the trie
        std::int32_t word = -1;   ///< the word that ends here, or -1
        std::int32_t output = -1; ///< the nearest node on the failure chain where a word ends, or -1
    };

    std::int32_t Next(std::int32_t node, unsigned char byte) const;

    std::vector<std::string> m_words;
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;
};

} // namespace tovalen::watch
