#pragma once
// The pages that tests read: the project's own fixtures in tests/fixtures (TOVALEN_FIXTURES, always there)
// and the real pages of the old ranking site in the shared folder (TOVALEN_SHARED_PAGES, which may be absent).
// Both folders are compile definitions of every test program. Tests that read a shared page skip when it is
// missing, except in CI with the folder present, where a missing page is a failure:
//
//     const std::optional<std::string> page = ReadSharedPage("buzz-b1-realtime.html");
//     if (!page) {
//         if (SharedPagesRequired())
//             FAIL() << "missing from " << TOVALEN_SHARED_PAGES;
//         GTEST_SKIP() << "no shared pages";
//     }

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace tovalen::testsupport {

/// The file's bytes, or nothing when it cannot be read.
inline std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// A page of the project's own fixtures.
inline std::string FixturePage(const std::string& name) {
    return ReadFileBytes(std::string(TOVALEN_FIXTURES) + "/" + name).value_or("<missing fixture " + name + ">");
}

/// A real page of the ranking site, or nothing when it cannot be read.
inline std::optional<std::string> ReadSharedPage(const std::string& name) {
    return ReadFileBytes(std::string(TOVALEN_SHARED_PAGES) + "/" + name);
}

/// True where a missing shared page must fail its test instead of skipping it: in CI (CI=true) when the shared
/// folder exists, so that a page that stopped being read is noticed.
inline bool SharedPagesRequired() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true" && std::filesystem::is_directory(TOVALEN_SHARED_PAGES);
}

} // namespace tovalen::testsupport
