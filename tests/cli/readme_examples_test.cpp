// The examples of the README's "Command line" section, run by bash as written (the program on PATH, the
// site addresses pointing at a loopback stand-in), in a fresh folder.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "site_stand_in.h"
#include "support/pages.h"
#include "support/temp_dir.h"

namespace tovalen::cli {
namespace {

using testsupport::FixturePage;
using testsupport::RunTovalen;
using testsupport::SiteEnvironment;
using testsupport::SiteStandIn;

using testsupport::CapturedRun;
using testsupport::CaptureOptions;

/// The code blocks (lines indented by four spaces) of the README section with this heading.
std::vector<std::string> CodeBlocks(const std::string& readme, const std::string& heading) {
    std::vector<std::string> blocks;
    std::istringstream lines(readme);
    bool inSection = false;
    bool inBlock = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("## ")) {
            inSection = line == heading;
            inBlock = false;
            continue;
        }
        if (!inSection)
            continue;
        if (line.starts_with("    ")) {
            if (!inBlock)
                blocks.emplace_back();
            else
                blocks.back() += '\n';
            blocks.back() += line.substr(4);
            inBlock = true;
        } else {
            inBlock = false;
        }
    }
    return blocks;
}

/// The first `count` lines of the fixture's expected rows, as rank TAB keyword.
std::string TopRanksAndKeywords(const std::string& expectedTsv, int count) {
    std::istringstream lines(expectedTsv);
    std::string result;
    for (std::string line; count > 0 && std::getline(lines, line);) {
        if (line.starts_with("#"))
            continue;
        const std::size_t second = line.find('\t', line.find('\t') + 1);
        result += line.substr(0, second) + "\n";
        --count;
    }
    return result;
}

TEST(ReadmeExamples, RunAsWritten) {
    const std::vector<std::string> blocks =
        CodeBlocks(testsupport::ReadFileBytes(TOVALEN_README).value_or(""), "## Command line");
    const std::vector<std::string> expected = {
        "tovalen --print | cut -f1,2 | head -10",
        "tovalen --print movie --format json > movie.json",
        "tovalen --list-boards | grep 小说",
        "TOVALEN_BOARD_URL='http://127.0.0.1:8080/buzz?b=' \\\n"
        "TOVALEN_API_URL='http://127.0.0.1:8080/api/board?platform=pc&tab=' tovalen --print",
    };
    ASSERT_EQ(blocks, expected) << "the README's examples changed: change this test with them";

    SiteStandIn site;
    ASSERT_TRUE(site.Running());
    site.SetPage(1, FixturePage("board-realistic.html"));
    site.SetPage(26, FixturePage("board-mixed.html"));
    const std::string prefix = site.BoardUrlPrefix();
    const std::string hostPort = prefix.substr(7, prefix.find('/', 7) - 7);

    testsupport::TempDir folder;
    ASSERT_TRUE(folder.Valid());
    CaptureOptions options;
    options.environment = SiteEnvironment(site);
    options.environment["PATH"] =
        std::filesystem::path(TOVALEN_BINARY).parent_path().string() + ":" + std::getenv("PATH");
    options.environment["DISPLAY"] = std::nullopt;
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    const auto runInFolder = [&](const std::string& command) {
        return testsupport::RunCaptured(
            {"bash", "-c", "set -o pipefail; cd \"$0\" && " + command, folder.Path().string()}, options);
    };

    const CapturedRun top = runInFolder(blocks[0]);
    EXPECT_EQ(top.exitCode, 0) << top.err;
    EXPECT_EQ(top.out, TopRanksAndKeywords(FixturePage("board-realistic.expected.tsv"), 10));
    EXPECT_EQ(top.err, "");

    const CapturedRun json = runInFolder(blocks[1]);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json movie =
        nlohmann::json::parse(testsupport::ReadFileBytes(folder.Path() / "movie.json").value_or(""));
    EXPECT_EQ(movie["boardId"], 26);
    ASSERT_EQ(movie["rows"].size(), 10u);
    EXPECT_EQ(movie["rows"][0]["keyword"], "故宫雪景刷屏");
    EXPECT_EQ(movie["rows"][0]["trend"], "down");

    const CapturedRun novels = runInFolder(blocks[2]);
    EXPECT_EQ(novels.exitCode, 0) << novels.err;
    EXPECT_TRUE(novels.out.starts_with("小说\t奇幻玄幻\t353\t-\n")) << novels.out;
    EXPECT_NE(novels.out.find("小说\t全部\t7\tnovel\n"), std::string::npos) << novels.out;
    EXPECT_EQ(std::count(novels.out.begin(), novels.out.end(), '\n'), 11);

    // The mirror example with the stand-in's port in place of 8080; the variables of the test are removed
    // first, so only the example's own point the program at the stand-in.
    std::string mirror = blocks[3];
    for (std::size_t at; (at = mirror.find("127.0.0.1:8080")) != std::string::npos;)
        mirror.replace(at, 14, hostPort);
    options.environment["TOVALEN_BOARD_URL"] = std::nullopt;
    options.environment["TOVALEN_API_URL"] = std::nullopt;
    const CapturedRun viaMirror = runInFolder(mirror);
    EXPECT_EQ(viaMirror.exitCode, 0) << viaMirror.err;
    EXPECT_TRUE(viaMirror.out.starts_with("1\t长江大桥通车十周年\t新\t295679\tup\tfalse\n")) << viaMirror.out;
}

} // namespace
} // namespace tovalen::cli
