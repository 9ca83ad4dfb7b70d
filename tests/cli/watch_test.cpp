// tovalen --print --watch and --notify, the shipped program against the loopback site: only the rows that match
// the watch list are printed, the exit status says whether any did, and the matches not yet announced today
// are announced once, on a private session bus (dbus-run-session) whose notification service records each call.

#include <filesystem>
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

using testsupport::CapturedRun;
using testsupport::CaptureOptions;
using testsupport::FixturePage;
using testsupport::RankingSite;
using testsupport::RunTovalen;
using testsupport::SiteEnvironment;
using testsupport::TempDir;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// The lines of the program's own messages, without what a bus daemon may say on the same standard error.
std::string ProgramMessages(const std::string& err) {
    std::string messages;
    for (const std::string& line : Lines(err))
        if (line.starts_with("tovalen: "))
            messages += line + "\n";
    return messages;
}

std::vector<nlohmann::json> Calls(const std::string& log) {
    std::vector<nlohmann::json> calls;
    for (const std::string& line : Lines(testsupport::ReadFileBytes(log).value_or("")))
        calls.push_back(nlohmann::json::parse(line));
    return calls;
}

/// The real-time board of the realistic fixture on the loopback site, and the user's folders of one test:
/// its watch list, its record of announced words and its history.
class WatchTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_site.Running());
        ASSERT_TRUE(m_home.Valid());
        m_site.SetPage(1, FixturePage("board-realistic.html"));
        m_options.environment = SiteEnvironment(m_site);
        m_options.environment["XDG_CONFIG_HOME"] = m_home.File("config");
        m_options.environment["XDG_STATE_HOME"] = m_home.File("state");
        m_options.environment["XDG_DATA_HOME"] = m_home.File("data");
        std::filesystem::create_directories(m_home.Path() / "config/tovalen");
    }

    void WriteWatchList(const std::string& text) const { ASSERT_TRUE(m_home.Write("config/tovalen/watchlist", text)); }
    std::string WatchListPath() const { return m_home.File("config/tovalen/watchlist"); }

    /// The lines that --print without --watch prints for these keywords, in the board's order.
    std::string FullBoardLines(const std::vector<std::string>& keywords, const std::string& format = "tsv") {
        const CapturedRun all = RunTovalen({"--print", "--no-record", "--format", format}, m_options);
        EXPECT_EQ(all.exitCode, 0) << all.err;
        std::string lines;
        for (const std::string& line : Lines(all.out))
            for (const std::string& keyword : keywords)
                if (line.find(keyword) != std::string::npos) {
                    lines += line + "\n";
                    break;
                }
        return lines;
    }

    /// Runs the program under a private session bus; with `service`, the recording notification service is on
    /// it and writes to Log().
    CapturedRun RunOnPrivateBus(const std::vector<std::string>& arguments, bool service = true) {
        std::vector<std::string> argv{TOVALEN_DBUS_RUN_SESSION, "--"};
        if (service)
            argv.insert(argv.end(), {TOVALEN_NOTIFICATION_RECORDER, Log(), "--"});
        argv.push_back(TOVALEN_BINARY);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        CaptureOptions options = m_options;
        options.environment["DISPLAY"] = std::nullopt;
        options.environment["WAYLAND_DISPLAY"] = std::nullopt;
        return testsupport::RunCaptured(argv, options);
    }
    std::string Log() const { return m_home.File("notifications.jsonl"); }

    static bool BusToolsInstalled() { return !std::string(TOVALEN_DBUS_RUN_SESSION).empty(); }

    RankingSite m_site;
    TempDir m_home;
    CaptureOptions m_options;
};

TEST_F(WatchTest, PrintsOnlyTheMatchingRowsAndExitsAsGrepDoes) {
    // Row 1 holds 大桥, row 9 iPhone (another ASCII case); 长江 is in row 1 too, which is printed once. The
    // fifth line is GBK, not UTF-8.
    WriteWatchList("# 关注\n大桥\nIPHONE\n长江\n\xB3\xA4\n");
    const std::string expected = FullBoardLines({"长江大桥通车十周年", "iPhone新品发布"});
    ASSERT_EQ(Lines(expected).size(), 2u) << expected;

    const CapturedRun run = RunTovalen({"--print", "--watch"}, m_options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "tovalen: " + WatchListPath() + ":5: skipped: not UTF-8\n");

    const CapturedRun json = RunTovalen({"--print", "--watch", "--format", "json"}, m_options);
    EXPECT_EQ(json.exitCode, 0);
    const nlohmann::json board = nlohmann::json::parse(json.out);
    EXPECT_EQ(board["boardId"], 1);
    ASSERT_EQ(board["rows"].size(), 2u);
    EXPECT_EQ(board["rows"][0]["keyword"], "长江大桥通车十周年");
    EXPECT_EQ(board["rows"][1]["rank"], 9);

    // The history keeps the whole board, not only what was printed.
    const CapturedRun history = RunTovalen({"--history", "秋季运动会开幕"}, m_options);
    EXPECT_EQ(history.exitCode, 0) << history.err;

    // No row matches: nothing printed (a CSV header only), status 1, nothing said.
    WriteWatchList("敦煌\n");
    const CapturedRun none = RunTovalen({"--print", "--watch", "--no-record"}, m_options);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
    const CapturedRun csv = RunTovalen({"--print", "--watch", "--no-record", "--format=csv"}, m_options);
    EXPECT_EQ(csv.exitCode, 1);
    EXPECT_EQ(Lines(csv.out).size(), 1u) << csv.out;
}

TEST_F(WatchTest, AListWithoutWordsIsSaidAndMatchesNothing) {
    const CapturedRun missing = RunTovalen({"--print", "--watch", "--no-record"}, m_options);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "tovalen: no words to watch in " + WatchListPath() + "\n");

    // Without XDG_CONFIG_HOME the list is in the home folder's .config.
    CaptureOptions inHome = m_options;
    inHome.environment["XDG_CONFIG_HOME"] = std::nullopt;
    inHome.environment["HOME"] = m_home.File("home");
    ASSERT_TRUE(std::filesystem::create_directories(m_home.Path() / "home/.config/tovalen"));
    ASSERT_TRUE(m_home.Write("home/.config/tovalen/watchlist", "秋季\n"));
    const CapturedRun fromHome = RunTovalen({"--print", "--watch", "--no-record"}, inHome);
    EXPECT_EQ(fromHome.exitCode, 0) << fromHome.err;
    EXPECT_EQ(Lines(fromHome.out).size(), 1u);
    EXPECT_TRUE(fromHome.out.starts_with("2\t秋季运动会开幕\t")) << fromHome.out;
}

// A failed fetch keeps its own status and message; --watch reads no list then.
TEST_F(WatchTest, AFailedFetchKeepsItsStatus) {
    WriteWatchList("大桥\n");
    m_site.SetPage(1, "");
    const CapturedRun run = RunTovalen({"--print", "--watch", "--notify", "--no-record"}, m_options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_TRUE(run.err.starts_with("tovalen: 实时热点: ")) << run.err;
}

TEST_F(WatchTest, NotifyOnlyBesideWatch) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--print", "--notify"}, "--notify needs --watch"},
        {{"--notify", "--print", "26"}, "--notify needs --watch"},
        {{"--history", "雪", "--watch"}, "--watch does not apply to --history"},
        {{"--list-boards", "--notify"}, "--notify does not apply to --list-boards"},
        {{"--print", "--watch=yes"}, "--watch takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CapturedRun run = RunTovalen(c.arguments, m_options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "tovalen: " + c.message + " (see tovalen --help)\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(m_site.Targets().empty());
}

// Two runs announce the new matches once, in one notification; a word added later is announced on its own.
TEST_F(WatchTest, TwoRunsAnnounceOnce) {
    if (!BusToolsInstalled())
        GTEST_SKIP() << "dbus-run-session is not installed";
    WriteWatchList("大桥\niphone\n长江\n");
    const std::string expected = FullBoardLines({"长江大桥通车十周年", "iPhone新品发布"});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const CapturedRun notified = RunOnPrivateBus({"--print", "--watch", "--notify"});
        EXPECT_EQ(notified.exitCode, 0) << notified.err;
        EXPECT_EQ(notified.out, expected);
        EXPECT_EQ(ProgramMessages(notified.err), "");
    }
    std::vector<nlohmann::json> calls = Calls(Log());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], nlohmann::json::parse(R"({
        "app_name": "Tovalen", "replaces_id": 0, "app_icon": "tovalen", "summary": "实时热点",
        "body": "1. 长江大桥通车十周年\n9. iPhone新品发布", "actions": ["default", "查看"],
        "hints": {"desktop-entry": "tovalen"}, "expire_timeout": -1})"));

    WriteWatchList("大桥\niphone\n长江\n运动会\n");
    const CapturedRun added = RunOnPrivateBus({"--print", "--watch", "--notify", "--no-record"});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    calls = Calls(Log());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]["body"], "2. 秋季运动会开幕");

    // Another board announces the same word again.
    m_site.SetPage(26, FixturePage("board-realistic.html"));
    const CapturedRun films = RunOnPrivateBus({"--print", "26", "--watch", "--notify", "--no-record"});
    EXPECT_EQ(films.exitCode, 0) << films.err;
    calls = Calls(Log());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2]["summary"], "电影/全部");
}

// Without a bus, or with a bus but no notification service, one line says so and the status stays; nothing
// is remembered, so the first run that can show the notification shows it.
TEST_F(WatchTest, NoBusOrNoServiceIsOneLineAndTheStatusStays) {
    WriteWatchList("大桥\n");
    const std::string expected = FullBoardLines({"长江大桥通车十周年"});

    CaptureOptions noBus = m_options;
    noBus.environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + m_home.File("no-bus");
    const CapturedRun run = RunTovalen({"--print", "--watch", "--notify", "--no-record"}, noBus);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "tovalen: no notification sent: no session bus at unix:path=" + m_home.File("no-bus") +
                           " (No such file or directory)\n");

    // Nothing to announce needs no bus.
    WriteWatchList("敦煌\n");
    const CapturedRun nothing = RunTovalen({"--print", "--watch", "--notify", "--no-record"}, noBus);
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.err, "");

    if (!BusToolsInstalled())
        GTEST_SKIP() << "dbus-run-session is not installed";
    WriteWatchList("大桥\n");
    const CapturedRun noService = RunOnPrivateBus({"--print", "--watch", "--notify", "--no-record"}, false);
    EXPECT_EQ(noService.exitCode, 0);
    EXPECT_EQ(noService.out, expected);
    EXPECT_EQ(ProgramMessages(noService.err), "tovalen: no notification sent: no notification service on the "
                                              "session bus\n");

    const CapturedRun shown = RunOnPrivateBus({"--print", "--watch", "--notify", "--no-record"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    const std::vector<nlohmann::json> calls = Calls(Log());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["body"], "1. 长江大桥通车十周年");
}

} // namespace
} // namespace tovalen::cli
