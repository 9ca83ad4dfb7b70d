// The shipped program run as a child process: with arguments and without a display (usage errors, the
// catalogue, help and version, output pipes that close early), and without arguments (the window program).

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "boards/board_catalogue.h"
#include "support/child_process.h"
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

// Splits text at each '\n' with std::getline, so a final newline adds no empty line: "a\nb\n"
// gives {"a", "b"}, and empty text gives no lines. A '\r' before the newline stays at the end of
// its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Every usage error ends with status 2 and one line on standard error, before anything is fetched. No
// message quotes an option's value, so a password typed in the wrong place is never shown.
TEST(CommandLineUsage, ErrorsExitTwoWithOneLine) {
    // One usage error: the arguments, the exact message without the "tovalen: " prefix or the
    // newline, and variables that replace the site's variables of the same name. The environment
    // defaults to empty, so most cases give only two fields.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
        std::map<std::string, std::optional<std::string>> environment = {};
    };
    const Case cases[] = {
        {{"--print", "全部"},
         "board '全部' is ambiguous: 电影/全部 26, 电视剧/全部 4, 综艺/全部 19, 动漫/全部 23, 小说/全部 7"},
        {{"--print", "电影"}, "unknown board '电影' (tovalen --list-boards lists the boards)"},
        {{"--print", "9999"}, "unknown board '9999' (tovalen --list-boards lists the boards)"},
        {{"--print", "科技/全部"}, "unknown board '科技/全部' (tovalen --list-boards lists the boards)"},
        {{"--print", "tv"}, "unknown board 'tv' (tovalen --list-boards lists the boards)"},
        {{"--print", "movie/动作"}, "unknown board 'movie/动作' (tovalen --list-boards lists the boards)"},
        {{"--print", "movie/"}, "unknown board 'movie/' (tovalen --list-boards lists the boards)"},
        // The site's game list has no board of its whole; its filtered lists have one each.
        {{"--print", "game"}, "board 'game' is ambiguous: 游戏/网络游戏 62, 游戏/手机游戏 524, 游戏/单机游戏 451"},
        {{"--frobnicate"}, "unknown option '--frobnicate' (see tovalen --help)"},
        {{"-x", "--print"}, "unknown option '-x' (see tovalen --help)"},
        {{"--proxy-usr=bob:Sesame", "--print"}, "unknown option '--proxy-usr' (see tovalen --help)"},
        {{"--print", "--format", "xml"}, "--format must be tsv, csv or json (see tovalen --help)"},
        {{"--print", "--format=JSON"}, "--format must be tsv, csv or json (see tovalen --help)"},
        {{"--print", "--format"}, "--format needs tsv|csv|json (see tovalen --help)"},
        {{"--print", "--timeout", "-1"},
         "--timeout needs a whole number of seconds (0 for the default of 30) (see tovalen --help)"},
        {{"--print", "--timeout", "1.5"},
         "--timeout needs a whole number of seconds (0 for the default of 30) (see tovalen --help)"},
        {{"--print", "--proxy", "proxy.example"}, "--proxy needs HOST:PORT (see tovalen --help)"},
        {{"--print", "--proxy", "proxy.example:99999"}, "--proxy needs HOST:PORT (see tovalen --help)"},
        {{"--print", "--proxy-user", "Sesame"}, "--proxy-user needs USER:PASS (see tovalen --help)"},
        {{"--print", "--proxy-user", ":Sesame"}, "--proxy-user needs USER:PASS (see tovalen --help)"},
        {{"--print", "--board-url", "ftp://127.0.0.1/buzz?b="},
         "--board-url needs an address that starts with http:// or https:// (see tovalen --help)"},
        {{"--print", "--api-url="},
         "--api-url needs an address that starts with http:// or https:// (see tovalen --help)"},
        {{"--print", "--list-boards"}, "--print and --list-boards cannot be combined (see tovalen --help)"},
        {{"--list-boards", "--format", "csv"}, "--format does not apply to --list-boards (see tovalen --help)"},
        {{"--list-boards", "26"}, "--list-boards takes no BOARD (see tovalen --help)"},
        {{"--print", "1", "26"}, "--print takes one BOARD at a time (see tovalen --help)"},
        {{"--print=1"}, "--print takes no value (see tovalen --help)"},
        {{"26"}, "nothing to do: give --print [BOARD], --history KEYWORD or --list-boards (see tovalen --help)"},
        {{"--timeout", "5"},
         "nothing to do: give --print [BOARD], --history KEYWORD or --list-boards (see tovalen --help)"},
        {{"--history"}, "--history needs KEYWORD (see tovalen --help)"},
        {{"--history="}, "--history needs KEYWORD (see tovalen --help)"},
        {{"--history", "--format", "json"}, "--history needs KEYWORD (see tovalen --help)"},
        {{"--history", "北京", "暴雨"},
         "--history takes one KEYWORD (quote a keyword that holds spaces) (see tovalen --help)"},
        {{"--history", "雪", "--board", "全部"},
         "board '全部' is ambiguous: 电影/全部 26, 电视剧/全部 4, 综艺/全部 19, 动漫/全部 23, 小说/全部 7"},
        {{"--history", "雪", "--board", "9999"}, "unknown board '9999' (tovalen --list-boards lists the boards)"},
        {{"--history", "雪", "--no-record"}, "--no-record does not apply to --history (see tovalen --help)"},
        {{"--history", "雪", "--timeout", "5"}, "--timeout does not apply to --history (see tovalen --help)"},
        {{"--print", "--board", "26"}, "--board does not apply to --print (see tovalen --help)"},
        {{"--print", "--history", "雪"}, "--print and --history cannot be combined (see tovalen --help)"},
        {{"--prune-history"}, "--prune-history needs DAYS (see tovalen --help)"},
        {{"--prune-history", "-1"}, "--prune-history needs a whole number of days (0 or more) (see tovalen --help)"},
        {{"--prune-history", "1.5"}, "--prune-history needs a whole number of days (0 or more) (see tovalen --help)"},
        {{"--prune-history", "month"}, "--prune-history needs a whole number of days (0 or more) (see tovalen --help)"},
        {{"--prune-history", "99999999999"},
         "--prune-history needs a whole number of days (0 or more) (see tovalen --help)"},
        {{"--prune-history", "30", "7"}, "--prune-history takes one DAYS (see tovalen --help)"},
        {{"--prune-history", "30", "--format", "csv"},
         "--format does not apply to --prune-history (see tovalen --help)"},
        {{"--print"}, "TOVALEN_PROXY_USER needs USER:PASS (see tovalen --help)", {{"TOVALEN_PROXY_USER", "Sesame"}}},
        {{"--print"},
         "TOVALEN_BOARD_URL needs an address that starts with http:// or https:// (see tovalen --help)",
         {{"TOVALEN_BOARD_URL", "top.baidu.com/buzz?b="}}},
    };
    // The site answers every target with a page, so a usage error that still fetched would not
    // fail on the network. Only the empty target list checked after the loop shows that nothing
    // was fetched.
    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetAnyPage(FixturePage("board-punctuation.html"));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        CaptureOptions options;
        // The site's variables come first so that every run points at the local site; the case's
        // own entries then replace any that share a name.
        options.environment = SiteEnvironment(site);
        for (const auto& [name, value] : c.environment)
            options.environment[name] = value;
        const CapturedRun run = RunTovalen(c.arguments, options);
        // Status 2 is the usage status. Stderr must hold exactly one prefixed line and stdout
        // nothing. No case's message may contain "Sesame", which is the password part of the proxy
        // cases.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "tovalen: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find("Sesame"), std::string::npos);
    }
    // All cases share one site, so one check covers every run: no request reached it.
    EXPECT_TRUE(site.Targets().empty());
}

// Options may come in any order, with "=value" or a separate value; "--" ends the options; a later value
// wins; help and version answer whatever else the line asks for.
TEST(CommandLineUsage, AcceptedForms) {
    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetAnyPage(FixturePage("board-punctuation.html"));
    CaptureOptions options;
    options.environment = SiteEnvironment(site);
    // Each form must print board 26 as CSV. The second form gives json and then csv, so the later
    // value wins, and "--" makes "26" the board. The third form names the board by category and
    // list, and its path resolves to 26.
    const std::vector<std::vector<std::string>> forms = {
        {"--format=csv", "26", "--print"},
        {"--print", "--format", "json", "--format", "csv", "--", "26"},
        {"--print", "--timeout=0", "--format=csv", "电影/全部"},
    };
    for (const auto& arguments : forms) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const CapturedRun run = RunTovalen(arguments, options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The CSV header ends in "\r\n", the CSV line ending, not "\n".
        EXPECT_TRUE(run.out.starts_with("rank,keyword,mark,index,trend,pinned,previousRank\r\n")) << run.out;
        // The site keeps the targets of every run in this test, so back() is the request of the
        // run just made.
        EXPECT_EQ(site.Targets().back(), "/buzz?b=26");
    }

    // Help wins over --print, --list-boards and --version on the same line. These runs get no site
    // environment because help fetches nothing.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--print", "--help"}, {"-h"}, {"--list-boards", "--version", "--help"}}) {
        const CapturedRun run = RunTovalen(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.starts_with("Usage: tovalen ")) << run.out;
        // The help text must name the board argument of --print and the form of --proxy-user.
        EXPECT_NE(run.out.find("--print [BOARD]"), std::string::npos);
        EXPECT_NE(run.out.find("--proxy-user USER:PASS"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    // A variable that does not fit matters only where its option is not given and the command uses it.
    CaptureOptions badVariables;
    // "Sesame" has no colon, so it is not USER:PASS. --help and --list-boards never use the proxy,
    // and the --proxy-user option takes the place of the variable, so none of the three runs may
    // fail because of it.
    badVariables.environment = SiteEnvironment(site);
    badVariables.environment["TOVALEN_PROXY_USER"] = "Sesame";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"--list-boards"}, {"--print", "26", "--proxy-user", "reader:Sesame"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const CapturedRun run = RunTovalen(arguments, badVariables);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }

    const CapturedRun version = RunTovalen({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // TOVALEN_VERSION is pasted into the literal at compile time, so the build must define it as a
    // string literal.
    EXPECT_EQ(version.out, "tovalen " TOVALEN_VERSION "\n");
}

// The manual page describes every option that --help names (in roff, a minus sign is written "\-").
TEST(CommandLineUsage, ManualNamesEveryOption) {
    const CapturedRun help = RunTovalen({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    std::ifstream file(TOVALEN_MANUAL);
    std::ostringstream manual;
    manual << file.rdbuf();
    ASSERT_FALSE(manual.str().empty());

    std::set<std::string> options;
    // Group 2 is an option that starts the text or a line, or follows a space or comma. "  -h,
    // --help" gives "-h" and "--help", while the hyphen in a word such as "non-empty" is not
    // matched.
    const std::regex option(R"((^|[ ,])(--?[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    // The lower bound stops the loop below from passing with nothing to check if the regex found
    // too few options.
    EXPECT_GE(options.size(), 11u);
    for (const std::string& name : options) {
        std::string roff;
        // Each hyphen becomes roff's "\-", so "--print" is searched as "\-\-print".
        for (const char c : name)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.str().find(roff), std::string::npos) << name;
    }
}

// The catalogue's 87 boards, each once, in catalogue order, with its category and successor list.
TEST(CommandLineListBoards, EveryBoardOnceInCatalogueOrder) {
    const CapturedRun run = RunTovalen({"--list-boards"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The catalogue has 87 boards, one line each.
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 87u);

    std::vector<std::string> expected;
    std::string_view category;
    // Category nodes (level 2) set the category for the boards that follow. Board nodes (level 3)
    // each give one line, and every other level is skipped.
    for (const boards::BoardNode& node : boards::BoardCatalogue()) {
        if (node.level == 2)
            category = node.text;
        if (node.level != 3)
            continue;
        const std::string successor = boards::SuccessorOf(node.boardId).Name();
        std::string line(category);
        // Fields are joined by tabs: category, board text, board id, then the successor's name, or
        // "-" when that name is empty.
        line += "\t" + std::string(node.text) + "\t" + std::to_string(node.boardId) + "\t";
        line += successor.empty() ? std::string("-") : successor;
        expected.push_back(line);
    }
    EXPECT_EQ(lines, expected);
    // The last line must also end in a newline, which the split into lines would not show.
    EXPECT_TRUE(run.out.ends_with("\n"));

    // Spot checks that do not come from the catalogue's own code.
    const std::vector<std::string> known = {
        "热点\t实时热点\t1\trealtime",
        "热点\t民生热点\t342\tlivelihood",
        "人物\t热点人物\t258\t-",
        "人物\t名家人物\t258\t-",
        "电影\t爱情\t338\tmovie/爱情",
        "电影\t全部\t26\tmovie",
        "电视剧\t言情\t350\tteleplay/爱情",
        "电视剧\t韩剧\t453\tteleplay/韩国",
        "电视剧\t泰剧\t467\t-",
        "电视剧\t全部\t4\tteleplay",
        "小说\t奇幻玄幻\t353\tnovel/玄幻",
        "小说\t全部\t7\tnovel",
        "游戏\t网络游戏\t62\tgame/网络游戏",
        "汽车\t热搜汽车\t1540\tcar",
        "汽车\tMPV\t1549\tcar/MPV",
        "旅游\t中国名山\t1592\t-",
    };
    // Each hand-written line must appear whole, anywhere in the output. Two entries share id 258,
    // so ids are not unique across the lines.
    for (const std::string& line : known)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // These two fix the ends of the order.
    EXPECT_EQ(lines.front(), "热点\t实时热点\t1\trealtime");
    EXPECT_EQ(lines.back(), "旅游\t中国名山\t1592\t-");
}

// A reader that goes away early (`| head -1`, a closed pipe) ends the program quietly with status 0.
TEST(CommandLineOutput, ClosedReaderEndsQuietly) {
    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetAnyPage(FixturePage("board-punctuation.html"));
    CaptureOptions closed;
    // With the output closed, every command, including help, which fetches nothing, must end with
    // status 0 and nothing on stderr.
    closed.closedOutput = true;
    closed.environment = SiteEnvironment(site);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--list-boards"}, {"--print"}, {"--print", "--format", "json"}, {"--help"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const CapturedRun run = RunTovalen(arguments, closed);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
    }

    CaptureOptions shell;
    shell.environment = SiteEnvironment(site);
    const std::string binary = TOVALEN_BINARY;
    // pipefail makes the pipeline's status non-zero if tovalen fails, so status 0 shows that
    // tovalen itself ended well, not only head. head keeps exactly one line of output.
    for (const std::string command : {"--list-boards | head -1", "--print | head -1"}) {
        SCOPED_TRACE(command);
        const CapturedRun run =
            testsupport::RunCaptured({"bash", "-c", "set -o pipefail; '" + binary + "' " + command}, shell);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Lines(run.out).size(), 1u);
        EXPECT_EQ(run.err, "");
    }
}

// A write that fails for another reason than a gone reader is a failure, said in one line.
TEST(CommandLineOutput, FullDiskIsAFailure) {
    const CapturedRun run =
        testsupport::RunCaptured({"bash", "-c", std::string("'") + TOVALEN_BINARY + "' --list-boards > /dev/full"});
    // Status 1, not the 0 of a closed pipe, and the system's error text ends the one line.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tovalen: cannot write the output: No space left on device\n");
}

// Neither a missing nor an unusable display matters: no GUI application is created.
TEST(CommandLineDisplay, NoDisplayNeeded) {
    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetAnyPage(FixturePage("board-punctuation.html"));
    // The first value leaves DISPLAY without a value, and the second names display ":97" and
    // forces the xcb platform. Either one would stop a program that opened a display.
    for (const std::optional<std::string>& display :
         {std::optional<std::string>(), std::optional<std::string>(":97")}) {
        CaptureOptions options;
        options.environment = SiteEnvironment(site);
        options.environment["DISPLAY"] = display;
        if (display)
            options.environment["QT_QPA_PLATFORM"] = "xcb";
        const CapturedRun run = RunTovalen({"--print"}, options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The same four lines that the run with a display gives, and nothing on stderr.
        EXPECT_EQ(Lines(run.out).size(), 4u);
        EXPECT_EQ(run.err, "");
    }
}

// Without arguments the program becomes the window program built beside it, which fetches the real-time
// board from the address that TOVALEN_BOARD_URL names.
TEST(ProgramWithoutArguments, OpensTheWindow) {
    const std::filesystem::path window = std::filesystem::path(TOVALEN_BINARY).parent_path() / "tovalen-window";
#ifndef TOVALEN_WINDOW_BUILT
    // A build that says the window program is built turns its absence into a failure instead of a
    // skip.
    if (!std::filesystem::exists(window))
        GTEST_SKIP() << "the window program is not built (TOVALEN_BUILD_APP=OFF)";
#endif
    ASSERT_TRUE(std::filesystem::exists(window)) << window;
    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetAnyPage(FixturePage("board-punctuation.html"));
    // env sets the offscreen platform and points both addresses at the local site before it starts
    // the program with no arguments.
    testsupport::ChildProcess program({"env", "QT_QPA_PLATFORM=offscreen", "TOVALEN_BOARD_URL=" + site.BoardUrlPrefix(),
                                       "TOVALEN_API_URL=" + site.ApiUrlPrefix(), TOVALEN_BINARY});
    ASSERT_TRUE(program.Started());
    // Polls every 20 ms until the first request arrives, the program exits or 30 seconds pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (site.Targets().empty() && program.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Exactly one request, for board 1. The program must still be running afterwards, so it stays
    // open after the fetch.
    EXPECT_EQ(site.Targets(), std::vector<std::string>{"/buzz?b=1"});
    EXPECT_TRUE(program.Running());
}

// A copy of the program in a folder of its own: the commands need nothing beside it. Without arguments it
// runs the window program from beside it, else from the package's private folder, with no arguments and the
// environment as it is; when neither can be run it says in one line what it tried. A bad address variable
// stops it before any of that.
TEST(ProgramWithoutArguments, FindsTheWindowProgramOrSaysWhereItLooked) {
    testsupport::TempDir temp;
    ASSERT_TRUE(temp.Valid());
    // The program's own name for its folder, links resolved.
    const std::filesystem::path root = std::filesystem::canonical(temp.Path());
    const std::filesystem::path bin = root / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path lonely = bin / "tovalen";
    std::filesystem::copy_file(TOVALEN_BINARY, lonely);
    const std::filesystem::path beside = bin / "tovalen-window";
    // lexically_normal folds "..": with a folder such as "../x", bin/../x/tovalen-window becomes
    // root/x/tovalen-window, the form of the path the error message names.
    const std::filesystem::path installed = (bin / TOVALEN_WINDOW_PROGRAM_DIR / "tovalen-window").lexically_normal();

    const CapturedRun version = testsupport::RunCaptured({lonely.string(), "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tovalen " TOVALEN_VERSION "\n");
    // The copy finds no recorded history here, so the keyword fails with status 1 and a one-line
    // reason.
    const CapturedRun history = testsupport::RunCaptured({lonely.string(), "--history", "故宫雪景"});
    EXPECT_EQ(history.exitCode, 1);
    EXPECT_EQ(history.err, "tovalen: no history of '故宫雪景'\n");
    RankingSite site;
    ASSERT_TRUE(site.Running());
    site.SetAnyPage(FixturePage("board-punctuation.html"));
    CaptureOptions atSite;
    atSite.environment = SiteEnvironment(site);
    // --no-record lets the print run fetch without writing history, so the history check above
    // stays unaffected.
    const CapturedRun print = testsupport::RunCaptured({lonely.string(), "--print", "--no-record"}, atSite);
    EXPECT_EQ(print.exitCode, 0) << print.err;
    EXPECT_EQ(Lines(print.out).size(), 4u);

    // Nothing is beside the copy or in the package folder, so both paths are tried in that order
    // and each is named with the system's reason.
    const CapturedRun missing = testsupport::RunCaptured({lonely.string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "tovalen: the window cannot start: tried " + beside.string() +
                               " (No such file or directory), " + installed.string() +
                               " (No such file or directory)\n");

    // A stand-in window program that tells how it was started.
    const std::string script = "#!/bin/sh\necho \"$(basename \"$0\") $# $TOVALEN_BOARD_URL\"\n";
    // The script prints its own name, its argument count and TOVALEN_BOARD_URL, so "tovalen-window
    // 0 URL" shows that it was started with no arguments and with the environment passed on.
    CaptureOptions addressed;
    addressed.environment["TOVALEN_BOARD_URL"] = "http://127.0.0.1:9/buzz?b=";
    const auto writeScript = [&script](const std::filesystem::path& file, std::filesystem::perms perms) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << script;
        std::filesystem::permissions(file, perms);
    };
    // The package folder can be written only when it lies inside the temporary root. The "/" stops
    // a sibling folder whose name shares the prefix from counting.
    const bool installedInside = installed.string().starts_with(root.string() + "/");
    if (installedInside) {
        writeScript(installed, std::filesystem::perms::owner_all);
        const CapturedRun fromPackage = testsupport::RunCaptured({lonely.string()}, addressed);
        EXPECT_EQ(fromPackage.exitCode, 0) << fromPackage.err;
        EXPECT_EQ(fromPackage.out, "tovalen-window 0 http://127.0.0.1:9/buzz?b=\n");
        // Removed so that the later runs find only the copy beside the program, and the refused
        // run expects the package path to be absent.
        std::filesystem::remove(installed);
    }
    // With a copy beside the program, that copy is the one run.
    writeScript(beside, std::filesystem::perms::owner_all);
    const CapturedRun fromBeside = testsupport::RunCaptured({lonely.string()}, addressed);
    EXPECT_EQ(fromBeside.exitCode, 0) << fromBeside.err;
    EXPECT_EQ(fromBeside.out, "tovalen-window 0 http://127.0.0.1:9/buzz?b=\n");

    // One that cannot be run is named with the reason.
    std::filesystem::permissions(beside, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The copy beside has lost its execute bits, so starting it fails with "Permission denied",
    // and the program goes on to the package path, which is absent.
    const CapturedRun refused = testsupport::RunCaptured({lonely.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "tovalen: the window cannot start: tried " + beside.string() + " (Permission denied), " +
                               installed.string() + " (No such file or directory)\n");

    CaptureOptions badAddress;
    badAddress.environment["TOVALEN_API_URL"] = "top.baidu.com/api/board?platform=pc&tab=";
    // The bad address stops the program with status 2 before it looks for the window program.
    // Unlike the option errors, this message has no "(see tovalen --help)" suffix.
    const CapturedRun bad = testsupport::RunCaptured({lonely.string()}, badAddress);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "tovalen: TOVALEN_API_URL needs an address that starts with http:// or https://\n");
}

} // namespace
} // namespace tovalen::cli
