#pragma once
// Board pages in the old ranking site's markup, for tests that serve them to the program.

#include <string>
#include <vector>

namespace tovalen::testsupport {

/// One ranking row of a board page.
struct BoardPageRow {
    std::string rank;
    std::string keyword; ///< UTF-8; the page carries it in GBK
    bool isNew = false;
    std::string trend; ///< the trend word of the page: "rise", "fall" or "fair"
    std::string searchIndex;
};

/// A GBK board page with these rows, each with its rank cell, its keyword cell (title link, "new" mark, search
/// link) and its trend cell, laid out with the CR LF, TAB and space runs that the row patterns expect.
std::string BoardPage(const std::vector<BoardPageRow>& rows);

} // namespace tovalen::testsupport
