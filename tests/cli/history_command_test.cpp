// The history on the command line, through the shipped program with its own XDG_DATA_HOME: --print records
// what it prints (and --no-record does not), --history prints a keyword's snapshots in local time, a damaged
// file never stops the rows nor changes, --prune-history removes old snapshots.

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "history/history_store.h"
#include "support/history_snapshots.h"
#include "support/pages.h"
#include "support/run_tovalen.h"
#include "support/temp_dir.h"

namespace tovalen::cli {
namespace {

using boards::Mark;
using boards::Trend;
using history::HistoryStore;
using testsupport::CapturedRun;
using testsupport::CaptureOptions;
using testsupport::FixturePage;
using testsupport::MakeSnapshot;
using testsupport::RunTovalen;

// A zone with summer time, given as a rule so that no time-zone database is needed: -05:00 in winter,
// -04:00 in summer.
constexpr const char* NewYork = "EST5EDT,M3.2.0,M11.1.0";

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class HistoryCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_data.Valid());
        ASSERT_TRUE(m_site.Running());
        m_site.SetPage(26, FixturePage("board-punctuation.html"));
    }

    std::string HistoryFile() const { return m_data.File("tovalen/history.sqlite3"); }

    CapturedRun Run(const std::vector<std::string>& arguments, const char* zone = NewYork) {
        CaptureOptions options;
        options.environment = testsupport::SiteEnvironment(m_site);
        options.environment["XDG_DATA_HOME"] = m_data.Path().string();
        options.environment["TZ"] = zone;
        return RunTovalen(arguments, options);
    }

    /// Records the snapshots in the history file, as earlier runs would have.
    void Record(const std::vector<history::Snapshot>& snapshots) {
        HistoryStore store(HistoryFile());
        for (const history::Snapshot& snapshot : snapshots)
            ASSERT_TRUE(store.Record(snapshot).ok());
    }

    testsupport::TempDir m_data;
    testsupport::RankingSite m_site;
};

// --print records the board it prints, once while the board stays the same; --history then finds its
// keywords. --no-record prints the same rows and creates nothing.
TEST_F(HistoryCommandTest, PrintRecordsUnlessTold) {
    const CapturedRun unrecorded = Run({"--print", "26", "--no-record"});
    EXPECT_EQ(unrecorded.exitCode, 0) << unrecorded.err;
    EXPECT_EQ(LineCount(unrecorded.out), 4u);
    EXPECT_EQ(unrecorded.err, "");
    EXPECT_FALSE(std::filesystem::exists(m_data.Path() / "tovalen"));

    for (int run = 0; run < 2; ++run) {
        const CapturedRun printed = Run({"--print", "26"});
        EXPECT_EQ(printed.exitCode, 0) << printed.err;
        EXPECT_EQ(printed.out, unrecorded.out);
        EXPECT_EQ(printed.err, "");
    }
    ASSERT_TRUE(std::filesystem::exists(HistoryFile()));

    // The second run found the board as it was: one snapshot.
    const CapturedRun shown = Run({"--history", "逗号,分隔"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d-0[45]:00\t电影/全部\t1\t新\t4001\tup\n)");
    EXPECT_TRUE(std::regex_match(shown.out, line)) << shown.out;

    const CapturedRun otherBoard = Run({"--history", "逗号,分隔", "--board", "实时热点"});
    EXPECT_EQ(otherBoard.exitCode, 1);
    EXPECT_EQ(otherBoard.out, "");
    EXPECT_EQ(otherBoard.err, "tovalen: no history of '逗号,分隔' on 实时热点\n");
}

// Today's real-time list with `words` ranked from 1, every one "same", as the endpoint serves it.
std::string RealtimeAnswer(const std::string& updateTime, const std::vector<std::string>& words) {
    nlohmann::json items = nlohmann::json::array();
    for (std::size_t i = 0; i < words.size(); ++i)
        items.push_back(
            {{"word", words[i]}, {"index", i}, {"hotScore", std::to_string(1000 - i)}, {"hotChange", "same"}});
    const nlohmann::json card = {{"typeName", "realtime"}, {"updateTime", updateTime}, {"content", items}};
    return nlohmann::json{{"success", true}, {"data", {{"cards", nlohmann::json::array({card})}}}}.dump();
}

// Where the site says every item stayed, --print gives the trend from the snapshot before: the places in
// previousRank, compared without the zero-width space the site put before a word. Printing the same answer
// again compares with the same snapshot; with --no-record and no history, the site's "same" stands.
TEST_F(HistoryCommandTest, PrintTakesTheTrendFromTheHistory) {
    m_site.SetEndpoint("realtime", RealtimeAnswer("1765584000", {"甲", "乙", "\u200B丙", "丁"}));
    const CapturedRun first = Run({"--print"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "1\t甲\t\t1000\tsame\tfalse\t\n2\t乙\t\t999\tsame\tfalse\t\n"
                         "3\t\u200B丙\t\t998\tsame\tfalse\t\n4\t丁\t\t997\tsame\tfalse\t\n");

    m_site.SetEndpoint("realtime", RealtimeAnswer("1765584600", {"丙", "甲", "丁", "戊"}));
    const std::string trended = "1\t丙\t\t1000\tup\tfalse\t3\n2\t甲\t\t999\tdown\tfalse\t1\n"
                                "3\t丁\t\t998\tup\tfalse\t4\n4\t戊\t\t997\tup\tfalse\t\n";
    for (const char* format : {"tsv", "json"}) {
        SCOPED_TRACE(format);
        const CapturedRun second = Run({"--print", "--format", format});
        ASSERT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(second.err, "");
        if (std::string(format) == "tsv") {
            EXPECT_EQ(second.out, trended);
            continue;
        }
        const nlohmann::json rows = nlohmann::json::parse(second.out)["rows"];
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0]["trend"], "up");
        EXPECT_EQ(rows[0]["previousRank"], 3);
        EXPECT_EQ(rows[1]["trend"], "down");
        EXPECT_EQ(rows[1]["previousRank"], 1);
        EXPECT_EQ(rows[3]["trend"], "up");
        EXPECT_TRUE(rows[3]["previousRank"].is_null()) << "a keyword that entered the list";
    }
    EXPECT_EQ(Run({"--print", "--no-record"}).out, trended);

    testsupport::TempDir empty;
    CaptureOptions elsewhere;
    elsewhere.environment = testsupport::SiteEnvironment(m_site);
    elsewhere.environment["XDG_DATA_HOME"] = empty.Path().string();
    const CapturedRun alone = RunTovalen({"--print", "--no-record"}, elsewhere);
    EXPECT_EQ(alone.out, "1\t丙\t\t1000\tsame\tfalse\t\n2\t甲\t\t999\tsame\tfalse\t\n"
                         "3\t丁\t\t998\tsame\tfalse\t\n4\t戊\t\t997\tsame\tfalse\t\n");
    EXPECT_TRUE(std::filesystem::is_empty(empty.Path()));
}

// A known set of snapshots, printed in the local time of TZ (summer time included), for every board or
// one, in each format.
TEST_F(HistoryCommandTest, ExactOutput) {
    Record({
        MakeSnapshot(1, 1768478400, 100,
                     {{"3", "故宫雪景", Mark::Hot, "500000", Trend::Up}, {"4", "别的", Mark::None, "1", Trend::Same}}),
        MakeSnapshot(26, 1768478700, std::nullopt, {{"7", "故宫雪景", Mark::None, "", Trend::None}}),
        MakeSnapshot(1, 1782876600, 200, {{"置顶", "故宫雪景", Mark::None, "", Trend::None, true}}),
        MakeSnapshot(1, 1782877200, 300, {{"1", "别的", Mark::None, "2", Trend::Down}}),
        MakeSnapshot(1, 1782950400, 400, {{"1", "故宫雪景", Mark::New, "4925107", Trend::Same}}),
    });
    const std::optional<std::string> before = testsupport::ReadFileBytes(HistoryFile());
    ASSERT_TRUE(before);

    const std::string tsv = "2026-01-15T07:00:00-05:00\t热点/实时热点\t3\t热\t500000\tup\n"
                            "2026-01-15T07:05:00-05:00\t电影/全部\t7\t\t\t\n"
                            "2026-06-30T23:30:00-04:00\t热点/实时热点\t置顶\t\t\t\n"
                            "2026-07-01T20:00:00-04:00\t热点/实时热点\t1\t新\t4925107\tsame\n";
    const std::string csv = "time,board,rank,mark,index,trend\r\n"
                            "2026-01-15T07:00:00-05:00,热点/实时热点,3,热,500000,up\r\n"
                            "2026-01-15T07:05:00-05:00,电影/全部,7,,,\r\n"
                            "2026-06-30T23:30:00-04:00,热点/实时热点,置顶,,,\r\n"
                            "2026-07-01T20:00:00-04:00,热点/实时热点,1,新,4925107,same\r\n";
    const struct {
        std::vector<std::string> arguments;
        const char* zone;
        std::string out;
    } cases[] = {
        {{"--history", "故宫雪景"}, NewYork, tsv},
        {{"--format", "csv", "--history=故宫雪景"}, NewYork, csv},
        {{"--history", "故宫雪景", "--board", "电影/全部"}, NewYork, "2026-01-15T07:05:00-05:00\t电影/全部\t7\t\t\t\n"},
        {{"--history", "故宫雪景", "--board", "movie"}, "CST-8", "2026-01-15T20:05:00+08:00\t电影/全部\t7\t\t\t\n"},
        {{"--history", "别的", "--board", "1"},
         "UTC0",
         "2026-01-15T12:00:00+00:00\t热点/实时热点\t4\t\t1\tsame\n"
         "2026-07-01T03:40:00+00:00\t热点/实时热点\t1\t\t2\tdown\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + " TZ=" + c.zone);
        const CapturedRun run = Run(c.arguments, c.zone);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
    }

    const CapturedRun json = Run({"--history", "故宫雪景", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["keyword"], "故宫雪景");
    const nlohmann::json& snapshots = document["snapshots"];
    ASSERT_EQ(snapshots.size(), 4u);
    EXPECT_EQ(snapshots[0]["time"], "2026-01-15T07:00:00-05:00");
    EXPECT_EQ(snapshots[0]["board"], "热点/实时热点");
    EXPECT_EQ(snapshots[0]["boardId"], 1);
    EXPECT_EQ(snapshots[0]["rank"], 3);
    EXPECT_EQ(snapshots[0]["mark"], "热");
    EXPECT_EQ(snapshots[0]["index"], 500000);
    EXPECT_EQ(snapshots[0]["trend"], "up");
    EXPECT_EQ(snapshots[1]["boardId"], 26);
    EXPECT_TRUE(snapshots[1]["index"].is_null());
    EXPECT_TRUE(snapshots[2]["rank"].is_null());
    EXPECT_EQ(snapshots[2]["pinned"], true);
    EXPECT_EQ(snapshots[3]["pinned"], false);
    EXPECT_EQ(snapshots[3]["time"], "2026-07-01T20:00:00-04:00");

    // Looking is read-only.
    EXPECT_EQ(testsupport::ReadFileBytes(HistoryFile()), before);
}

// A keyword that no snapshot holds ends with status 1 and one line; without a history file none is
// created for that.
TEST_F(HistoryCommandTest, NoHistoryExitsOne) {
    const CapturedRun missing = Run({"--history", "故宫雪景"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "tovalen: no history of '故宫雪景'\n");
    EXPECT_FALSE(std::filesystem::exists(m_data.Path() / "tovalen"));

    Record({MakeSnapshot(1, 1768478400, 100, {{"1", "故宫雪景", Mark::None, "1", Trend::Same}})});
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--history", "故宫"}, {"--history", "故宫雪景", "--board", "26"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const CapturedRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(LineCount(run.err), 1u);
        EXPECT_TRUE(run.err.starts_with("tovalen: no history of '")) << run.err;
    }
}

// A file that is not a database, or a history with a damaged page: --print still prints the board with
// status 0 and says in one line that the history is unavailable; nothing changes the file by a byte.
TEST_F(HistoryCommandTest, DamagedFileStaysAsItIs) {
    Record({MakeSnapshot(1, 1768478400, 100, {{"1", "故宫雪景", Mark::None, "1", Trend::Same}})});
    const std::string valid = testsupport::ReadFileBytes(HistoryFile()).value_or("");
    ASSERT_GE(valid.size(), 8192u);
    std::string damagedPage = valid;
    std::fill(damagedPage.begin() + 4096, damagedPage.begin() + 8192, '\x5a');
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"a damaged page", damagedPage},
        {"not a database", "这不是数据库。\n" + std::string(5000, 'x')},
    };
    const std::string printed = Run({"--print", "26", "--no-record"}).out;
    ASSERT_EQ(LineCount(printed), 4u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(m_data.Write("tovalen/history.sqlite3", file.bytes));

        const CapturedRun run = Run({"--print", "26"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, printed);
        EXPECT_TRUE(run.err.starts_with("tovalen: 历史记录不可用：")) << run.err;
        EXPECT_EQ(LineCount(run.err), 1u);

        const CapturedRun pruned = Run({"--prune-history", "0"});
        EXPECT_EQ(pruned.exitCode, 1);
        EXPECT_EQ(pruned.out, "");
        EXPECT_TRUE(pruned.err.starts_with("tovalen: 历史记录不可用：")) << pruned.err;

        EXPECT_EQ(testsupport::ReadFileBytes(HistoryFile()), file.bytes);
    }

    // Reading a file that is not a database fails the same way. (A damaged page that the query does not
    // read goes unnoticed by a reader, which checks the whole file only before it would write.)
    const CapturedRun shown = Run({"--history", "故宫雪景"});
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_EQ(shown.out, "");
    EXPECT_TRUE(shown.err.starts_with("tovalen: 历史记录不可用：")) << shown.err;
}

// --prune-history DAYS removes the snapshots fetched longer ago than that and says how many; without a
// history there is nothing to remove and no file is made.
TEST_F(HistoryCommandTest, PruneRemovesOldSnapshots) {
    const CapturedRun nothing = Run({"--prune-history", "30"});
    EXPECT_EQ(nothing.exitCode, 0) << nothing.err;
    EXPECT_EQ(nothing.out, "no history at " + HistoryFile() + ": nothing to remove\n");
    EXPECT_FALSE(std::filesystem::exists(m_data.Path() / "tovalen"));

    const std::int64_t now =
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()).time_since_epoch().count();
    const std::int64_t day = 86400;
    Record({
        MakeSnapshot(1, now - 10 * day, 1, {{"1", "故宫雪景", Mark::None, "3", Trend::Same}}),
        MakeSnapshot(1, now - 5 * day, 2, {{"2", "故宫雪景", Mark::None, "2", Trend::Down}}),
        MakeSnapshot(1, now - 1 * day, 3, {{"1", "故宫雪景", Mark::None, "1", Trend::Up}}),
    });

    const CapturedRun week = Run({"--prune-history", "7"});
    EXPECT_EQ(week.exitCode, 0) << week.err;
    EXPECT_EQ(week.out, "removed 1 snapshot older than 7 days from " + HistoryFile() + "; the file is compacted\n");
    EXPECT_EQ(week.err, "");
    const CapturedRun left = Run({"--history", "故宫雪景", "--format", "csv"}, "UTC0");
    EXPECT_EQ(left.exitCode, 0) << left.err;
    EXPECT_EQ(LineCount(left.out), 3u) << left.out;
    EXPECT_NE(left.out.find(",热点/实时热点,2,,2,down\r\n"), std::string::npos) << left.out;

    const CapturedRun all = Run({"--prune-history=0"});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, "removed 2 snapshots older than 0 days from " + HistoryFile() + "; the file is compacted\n");
    EXPECT_EQ(Run({"--history", "故宫雪景"}).exitCode, 1);
}

} // namespace
} // namespace tovalen::cli
