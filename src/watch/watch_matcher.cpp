/*
 * Builds an Aho-Corasick automaton from the watched words' match keys and runs each board row's
 * keyword through it. The constructor grows a trie in ordered child maps, copies it into flat node
 * and edge arrays, and then sets failure and output links breadth first. The maps are thrown away
 * once the constructor returns. Matches feeds each keyword's key through Next byte by byte and
 * collects every word that ends at the node reached or anywhere along its output chain. Nothing
 * changes the automaton after construction.
 */
#include "watch/watch_matcher.h"

#include <algorithm>
#include <deque>
#include <map>

#include "text/keyword_key.h"

namespace tovalen::watch {

std::string MatchKey(std::string_view utf8) {
    std::string key = text::KeywordKey(utf8);
    // Only ASCII A-Z is lowered; bytes of multi-byte UTF-8 are all 0x80 or above and stay as they
    // are, so "ABC中" becomes "abc中".
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

WatchMatcher::WatchMatcher(std::span<const std::string> words) {
    // The trie of the words' keys, built with ordered child maps and then laid out flat. Keys compare bytes
    // of UTF-8, which is safe: a character's bytes never match in the middle of another character.
    std::vector<std::map<unsigned char, std::int32_t>> children(1);
    std::vector<std::int32_t> wordAt(1, -1);
    for (const std::string& word : words) {
        const std::string key = MatchKey(word);
        // A word with an empty key would end at the root and match every keyword, so it is
        // skipped; a list of only such words leaves Empty() true.
        if (key.empty())
            continue;
        std::int32_t node = 0;
        for (const char c : key) {
            const auto byte = static_cast<unsigned char>(c);
            const auto found = children[node].find(byte);
            if (found != children[node].end()) {
                node = found->second;
                continue;
            }
            // The new node's index is the current size; children and wordAt grow together so that
            // one index names the same node in both.
            const auto added = static_cast<std::int32_t>(children.size());
            children[node].emplace(byte, added);
            children.emplace_back();
            wordAt.push_back(-1);
            node = added;
        }
        // Only the first word with a given key is kept, so of "Foo" then "foo" only "Foo" is kept
        // and reported.
        if (wordAt[node] < 0) {
            wordAt[node] = static_cast<std::int32_t>(m_words.size());
            m_words.push_back(word);
        }
    }

    m_nodes.resize(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        // std::map yields bytes in ascending order, so each node's edges land sorted, which the
        // lower_bound in Next relies on.
        m_nodes[i].firstEdge = static_cast<std::uint32_t>(m_edges.size());
        m_nodes[i].edgeCount = static_cast<std::uint32_t>(children[i].size());
        m_nodes[i].word = wordAt[i];
        for (const auto& [byte, target] : children[i])
            m_edges.push_back({byte, target});
    }

    // Failure and output links, breadth first so that every shorter suffix is linked before it is needed.
    std::deque<std::int32_t> queue;
    // The root's children keep failure 0; they seed the queue, and the root itself is never
    // queued.
    for (const auto& [byte, target] : children[0])
        queue.push_back(target);
    while (!queue.empty()) {
        const std::int32_t node = queue.front();
        queue.pop_front();
        const std::int32_t failure = m_nodes[node].failure;
        // The failure node is shallower and so already has its final output link: take it if a
        // word ends there, else inherit its output.
        m_nodes[node].output = m_nodes[failure].word >= 0 ? failure : m_nodes[failure].output;
        for (const auto& [byte, target] : children[node]) {
            std::int32_t fallback = failure;
            std::int32_t next = -1;
            // Try the byte from the parent's failure, then that node's failure, down to the root.
            // With "he" and "she", node "sh" fails to "h", so the 'e' child of "sh" fails to "he".
            while (true) {
                const auto found = children[fallback].find(byte);
                if (found != children[fallback].end()) {
                    next = found->second;
                    break;
                }
                if (fallback == 0)
                    break;
                fallback = m_nodes[fallback].failure;
            }
            m_nodes[target].failure = next >= 0 ? next : 0;
            queue.push_back(target);
        }
    }
}

std::int32_t WatchMatcher::Next(std::int32_t node, unsigned char byte) const {
    while (true) {
        const Node& current = m_nodes[node];
        const Edge* first = m_edges.data() + current.firstEdge;
        const Edge* last = first + current.edgeCount;
        const Edge* edge =
            std::lower_bound(first, last, byte, [](const Edge& e, unsigned char b) { return e.byte < b; });
        if (edge != last && edge->byte == byte)
            return edge->target;
        // At the root with no edge for the byte, matching restarts from the root.
        if (node == 0)
            return 0;
        node = current.failure;
    }
}

std::vector<Match> WatchMatcher::Matches(std::span<const boards::BoardRow> rows) const {
    std::vector<Match> matches;
    if (m_words.empty())
        return matches;
    std::vector<std::int32_t> found;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        found.clear();
        std::int32_t node = 0;
        for (const char c : MatchKey(rows[row].keyword)) {
            node = Next(node, static_cast<unsigned char>(c));
            // The node's own word comes first, then each word on its output chain; a word found
            // twice in one keyword, such as "ab" in "abab", is pushed twice.
            for (std::int32_t hit = m_nodes[node].word >= 0 ? node : m_nodes[node].output; hit >= 0;
                 hit = m_nodes[hit].output)
                found.push_back(m_nodes[hit].word);
        }
        // Sorting by word index gives list order, and unique leaves one match per word for each
        // row.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (const std::int32_t word : found)
            matches.push_back({row, rows[row].rank, rows[row].keyword, m_words[word]});
    }
    return matches;
}

} // namespace tovalen::watch
