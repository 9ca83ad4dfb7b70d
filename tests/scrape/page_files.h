#pragma once
// Reading the fixture pages of tests/fixtures and the real pages of the shared folder.

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "text/gbk_text.h"

namespace tovalen::scrape::testkit {

/// The file's bytes, or nothing when it cannot be read.
inline std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// A page of the project's own fixtures; these are always there.
inline std::string FixturePage(const std::string& name) {
    return ReadFileBytes(std::string(TOVALEN_FIXTURES) + "/" + name).value_or("<missing fixture " + name + ">");
}

/// A real page of the ranking site, or nothing when the shared folder is absent.
inline std::optional<std::string> SharedPage(const std::string& name) {
    return ReadFileBytes(std::string(TOVALEN_SHARED_PAGES) + "/" + name);
}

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

} // namespace tovalen::scrape::testkit
