// Outside text reaches the terminal only as one visible line: a reason phrase, a board name or a keyword that
// holds control characters is printed with them escaped, never acting on the terminal or breaking the line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/raw_test_server.h"
#include "support/run_tovalen.h"

namespace {

using tovalen::testsupport::CapturedRun;
using tovalen::testsupport::CaptureOptions;
using tovalen::testsupport::RawConnection;
using tovalen::testsupport::RawTestServer;
using tovalen::testsupport::RunTovalen;

bool OneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1 &&
           text.find_first_of("\r\x1b") == std::string::npos;
}

TEST(Messages, OutsideTextIsOneVisibleLine) {
    // Every request is refused with a reason phrase that would clear the screen and return the cursor.
    RawTestServer server([](RawConnection& connection) {
        connection.Send("HTTP/1.1 404 Not\x1b[2J\rFound\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    ASSERT_TRUE(server.Listening());
    CaptureOptions site;
    site.environment["TOVALEN_BOARD_URL"] = server.Url("/buzz?b=");
    site.environment["TOVALEN_API_URL"] = server.Url("/api/board?platform=pc&tab=");

    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string shown; ///< what the line must show of the outside text
    } cases[] = {
        {{"--print", "--no-record"}, 1, "404 Not\\x1b[2J\\x0dFound"},
        {{"--print", "实时\n热点"}, 2, "实时\\x0a热点"},
        {{"--print", "\x1b]0;title\x07"}, 2, "\\x1b]0;title\\x07"},
        {{"--history", "两行\n关键词"}, 1, "两行\\x0a关键词"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const CapturedRun run = RunTovalen(c.arguments, site);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(OneLine(run.err)) << run.err;
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
    }
}

} // namespace
