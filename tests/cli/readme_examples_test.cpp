// The examples of the README's "Command line" section, run by bash as written (the program on PATH, the
// site addresses pointing at a loopback stand-in), in a fresh folder.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/pages.h"
#include "support/run_tovalen.h"
#include "support/temp_dir.h"

namespace tovalen::cli {
namespace {

using testsupport::FixturePage;
using testsupport::RankingSite;
using testsupport::RunTovalen;
using testsupport::SiteEnvironment;

using testsupport::CapturedRun;
using testsupport::CaptureOptions;

/// The code blocks (lines indented by four spaces) of the README section with this heading. As in Markdown,
/// empty lines between indented ones belong to the block.
std::vector<std::string> CodeBlocks(const std::string& readme, const std::string& heading) {
    std::vector<std::string> blocks;
    std::istringstream lines(readme);
    bool inSection = false;
    bool inBlock = false;
    int emptyLines = 0;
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
                blocks.back() += std::string(emptyLines + 1, '\n');
            blocks.back() += line.substr(4);
            inBlock = true;
            emptyLines = 0;
        } else if (line.empty() && inBlock) {
            ++emptyLines;
        } else {
            inBlock = false;
            emptyLines = 0;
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
        "tovalen --history 长江大桥通车十周年 --board 实时热点 --format csv",
        "tovalen --prune-history 90",
        "TOVALEN_BOARD_URL='http://127.0.0.1:8080/buzz?b=' \\\n"
        "TOVALEN_API_URL='http://127.0.0.1:8080/api/board?platform=pc&tab=' tovalen --print",
    };
    ASSERT_EQ(blocks, expected) << "the README's examples changed: change this test with them";

    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetPage(1, FixturePage("board-realistic.html"));
    site.SetPage(26, FixturePage("board-mixed.html"));
    const std::string prefix = site.BoardUrlPrefix();
    const std::string hostPort = prefix.substr(7, prefix.find('/', 7) - 7);

    testsupport::TempDir folder;
    ASSERT_TRUE(folder.Valid());
    testsupport::TempDir data;
    ASSERT_TRUE(data.Valid());
    CaptureOptions options;
    options.environment = SiteEnvironment(site);
    options.environment["XDG_DATA_HOME"] = data.Path().string();
    options.environment["TZ"] = "UTC0";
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
    EXPECT_TRUE(novels.out.starts_with("小说\t奇幻玄幻\t353\tnovel/玄幻\n")) << novels.out;
    EXPECT_NE(novels.out.find("小说\t全部\t7\tnovel\n"), std::string::npos) << novels.out;
    EXPECT_EQ(std::count(novels.out.begin(), novels.out.end(), '\n'), 11);

    // The first example recorded the real-time board.
    const CapturedRun history = runInFolder(blocks[3]);
    EXPECT_EQ(history.exitCode, 0) << history.err;
    const std::regex csv("time,board,rank,mark,index,trend\r\n"
                         R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00,热点/实时热点,1,新,295679,up\r\n)");
    EXPECT_TRUE(std::regex_match(history.out, csv)) << history.out;

    const CapturedRun prune = runInFolder(blocks[4]);
    EXPECT_EQ(prune.exitCode, 0) << prune.err;
    EXPECT_EQ(prune.out, "removed 0 snapshots older than 90 days from " + data.File("tovalen/history.sqlite3") +
                             "; the file is compacted\n");

    // The mirror example with the stand-in's port in place of 8080; the variables of the test are removed
    // first, so only the example's own point the program at the stand-in.
    std::string mirror = blocks[5];
    for (std::size_t at; (at = mirror.find("127.0.0.1:8080")) != std::string::npos;)
        mirror.replace(at, 14, hostPort);
    options.environment["TOVALEN_BOARD_URL"] = std::nullopt;
    options.environment["TOVALEN_API_URL"] = std::nullopt;
    const CapturedRun viaMirror = runInFolder(mirror);
    EXPECT_EQ(viaMirror.exitCode, 0) << viaMirror.err;
    EXPECT_TRUE(viaMirror.out.starts_with("1\t长江大桥通车十周年\t新\t295679\tup\tfalse\t\n")) << viaMirror.out;
}

// The README's collectors of the real-time board: the command of the cron line and of the service, run as
// written, record the board; the units pass systemd's own check where systemd-analyze is installed; the
// removal deletes the history.
TEST(ReadmeExamples, HistoryCollectors) {
    const std::vector<std::string> blocks =
        CodeBlocks(testsupport::ReadFileBytes(TOVALEN_README).value_or(""), "## History");
    ASSERT_EQ(blocks.size(), 5u) << "the README's history examples changed: change this test with them";
    const std::string cron = "*/10 * * * * tovalen --print 实时热点 > /dev/null";
    ASSERT_EQ(blocks[0], cron);
    const std::string& service = blocks[1];
    const std::string& timer = blocks[2];
    const std::string execStart = "ExecStart=tovalen --print 实时热点\n";
    ASSERT_NE(service.find(execStart), std::string::npos) << service;
    EXPECT_NE(service.find("Type=oneshot\n"), std::string::npos);
    EXPECT_NE(service.find("StandardOutput=null"), std::string::npos);
    EXPECT_NE(timer.find("OnCalendar=*:0/10\n"), std::string::npos) << timer;
    EXPECT_NE(timer.find("Persistent=true\n"), std::string::npos);
    EXPECT_EQ(blocks[3], "systemctl --user daemon-reload\nsystemctl --user enable --now tovalen-collect.timer");

    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetPage(1, FixturePage("board-realistic.html"));
    testsupport::TempDir home;
    ASSERT_TRUE(home.Valid());
    CaptureOptions options;
    options.environment = SiteEnvironment(site);
    options.environment["PATH"] =
        std::filesystem::path(TOVALEN_BINARY).parent_path().string() + ":" + std::getenv("PATH");
    // Neither cron nor systemd passes XDG_DATA_HOME: the history goes to the home folder's.
    options.environment["HOME"] = home.Path().string();
    options.environment["XDG_DATA_HOME"] = std::nullopt;
    const std::string file = home.File(".local/share/tovalen/history.sqlite3");

    // What cron runs: the line after its five time fields. What the service runs, its output thrown away.
    const std::string serviceCommand = execStart.substr(10, execStart.size() - 11) + " > /dev/null";
    for (const std::string& command : {cron.substr(13), serviceCommand}) {
        SCOPED_TRACE(command);
        const CapturedRun run = testsupport::RunCaptured({"bash", "-c", command}, options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    const CapturedRun recorded = testsupport::RunCaptured({TOVALEN_BINARY, "--history", "长江大桥通车十周年"}, options);
    EXPECT_EQ(recorded.exitCode, 0) << recorded.err;
    EXPECT_EQ(std::count(recorded.out.begin(), recorded.out.end(), '\n'), 1) << recorded.out;

    // systemd finds a bare program name in /usr/bin; here the program is not installed, so the check gets
    // its full path.
    if (testsupport::RunCaptured({"systemd-analyze", "--version"}).exitCode == 0) {
        std::string checked = service;
        checked.replace(checked.find("ExecStart=tovalen"), 17, std::string("ExecStart=") + TOVALEN_BINARY);
        ASSERT_TRUE(home.Write("tovalen-collect.service", checked));
        ASSERT_TRUE(home.Write("tovalen-collect.timer", timer));
        const CapturedRun verify = testsupport::RunCaptured(
            {"systemd-analyze", "verify", home.File("tovalen-collect.service"), home.File("tovalen-collect.timer")});
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    }

    const CapturedRun removed = testsupport::RunCaptured({"bash", "-c", blocks[4]}, options);
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_TRUE(std::filesystem::is_empty(home.Path() / ".local/share/tovalen"));
}

// The README's "Follow a word": the watch list made and used as written; the cron line and the service's
// command, run twice on a private session bus with a recording notification service, announce once; the units
// pass systemd's own check where systemd-analyze is installed.
TEST(ReadmeExamples, FollowAWord) {
    const std::vector<std::string> blocks =
        CodeBlocks(testsupport::ReadFileBytes(TOVALEN_README).value_or(""), "## Follow a word");
    ASSERT_EQ(blocks.size(), 6u) << "the README's examples changed: change this test with them";
    // The last block is the window's settings file, as the window writes it.
    EXPECT_EQ(blocks[5], "[refresh]\nintervalMinutes=10\n[window]\nkeepRunningOnClose=false");
    ASSERT_EQ(blocks[0], "mkdir -p ~/.config/tovalen && echo 大桥 >> ~/.config/tovalen/watchlist\n"
                         "tovalen --print --watch");
    const std::string cron = "*/10 * * * * tovalen --print 实时热点 --watch --notify > /dev/null";
    ASSERT_EQ(blocks[1], cron);
    const std::string& service = blocks[2];
    const std::string& timer = blocks[3];
    const std::string execStart = "ExecStart=tovalen --print 实时热点 --watch --notify\n";
    ASSERT_NE(service.find(execStart), std::string::npos) << service;
    EXPECT_NE(service.find("Type=oneshot\n"), std::string::npos);
    EXPECT_NE(service.find("StandardOutput=null\n"), std::string::npos);
    EXPECT_NE(service.find("SuccessExitStatus=1"), std::string::npos);
    EXPECT_NE(timer.find("OnCalendar=*:0/10\n"), std::string::npos) << timer;
    EXPECT_EQ(blocks[4], "systemctl --user daemon-reload\nsystemctl --user enable --now tovalen-watch.timer");

    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetPage(1, FixturePage("board-realistic.html"));
    testsupport::TempDir home;
    ASSERT_TRUE(home.Valid());
    CaptureOptions options;
    options.environment = SiteEnvironment(site);
    options.environment["PATH"] =
        std::filesystem::path(TOVALEN_BINARY).parent_path().string() + ":" + std::getenv("PATH");
    // As under cron and systemd: only HOME says where the user's files are.
    options.environment["HOME"] = home.Path().string();
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
        options.environment[variable] = std::nullopt;

    const CapturedRun watched = testsupport::RunCaptured({"bash", "-c", blocks[0]}, options);
    EXPECT_EQ(watched.exitCode, 0) << watched.err;
    EXPECT_TRUE(watched.out.starts_with("1\t长江大桥通车十周年\t")) << watched.out;
    EXPECT_EQ(std::count(watched.out.begin(), watched.out.end(), '\n'), 1) << watched.out;
    EXPECT_EQ(watched.err, "");

    if (std::string(TOVALEN_DBUS_RUN_SESSION).empty())
        GTEST_SKIP() << "dbus-run-session is not installed";
    const std::string log = home.File("notifications.jsonl");
    const std::string serviceCommand = execStart.substr(10, execStart.size() - 11) + " > /dev/null";
    for (const std::string& command : {cron.substr(13), cron.substr(13), serviceCommand}) {
        SCOPED_TRACE(command);
        const CapturedRun run = testsupport::RunCaptured(
            {TOVALEN_DBUS_RUN_SESSION, "--", TOVALEN_NOTIFICATION_RECORDER, log, "--", "bash", "-c", command}, options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find("tovalen:"), std::string::npos) << run.err;
    }
    const std::string calls = testsupport::ReadFileBytes(log).value_or("");
    ASSERT_EQ(std::count(calls.begin(), calls.end(), '\n'), 1) << calls;
    EXPECT_EQ(nlohmann::json::parse(calls)["body"], "1. 长江大桥通车十周年");
    EXPECT_TRUE(std::filesystem::exists(home.Path() / ".local/state/tovalen/announced-words"));

    if (testsupport::RunCaptured({"systemd-analyze", "--version"}).exitCode == 0) {
        std::string checked = service;
        checked.replace(checked.find("ExecStart=tovalen"), 17, std::string("ExecStart=") + TOVALEN_BINARY);
        ASSERT_TRUE(home.Write("tovalen-watch.service", checked));
        ASSERT_TRUE(home.Write("tovalen-watch.timer", timer));
        const CapturedRun verify = testsupport::RunCaptured(
            {"systemd-analyze", "verify", home.File("tovalen-watch.service"), home.File("tovalen-watch.timer")});
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    }
}

} // namespace
} // namespace tovalen::cli
