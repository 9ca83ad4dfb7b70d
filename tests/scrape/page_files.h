#pragma once
// What the list must show for a fixture page; the page readers themselves are in support/pages.h.

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "support/pages.h"
#include "text/gbk_text.h"

namespace tovalen::testsupport {

/// What the list must show for a fixture page, from its `<name>.expected.tsv` (written with the page):
/// the five cells of each row in GBK, column 4 as the trend word maps to a mark ("" when it maps to none).
inline std::vector<std::array<std::string, 5>> ExpectedRows(const std::string& name) {
    std::vector<std::array<std::string, 5>> rows;
    std::istringstream lines(FixturePage(name + ".expected.tsv"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::array<std::string, 5> fields;
        std::istringstream cells(line);
        for (std::string& field : fields)
            std::getline(cells, field, '\t');
        const std::string& word = fields[4];
        fields[1] = text::Gbk(fields[1]);
        fields[2] = fields[2] == "1" ? text::Gbk("新") : "-";
        fields[4] = word == "rise" ? text::Gbk("▲") : word == "fall" ? text::Gbk("▼") : word == "fair" ? "-" : "";
        rows.push_back(fields);
    }
    return rows;
}

} // namespace tovalen::testsupport
