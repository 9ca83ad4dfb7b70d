#pragma once
// The real pages of the old ranking site in the shared folder TOVALEN_SHARED_PAGES (a compile definition of
// every test program). Tests that read them skip when a page is missing, except in CI with the folder present,
// where a missing page is a failure:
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

/// The page's bytes, or nothing when it cannot be read.
inline std::optional<std::string> ReadSharedPage(const std::string& name) {
    std::ifstream in(std::string(TOVALEN_SHARED_PAGES) + "/" + name, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// True where a missing shared page must fail its test instead of skipping it: in CI (CI=true) when the shared
/// folder exists, so that a page that stopped being read is noticed.
inline bool SharedPagesRequired() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true" && std::filesystem::is_directory(TOVALEN_SHARED_PAGES);
}

} // namespace tovalen::testsupport
