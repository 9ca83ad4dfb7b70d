// A server that moves now and then, never still for a whole time-out, cannot hold a request: each request ends
// by twice its time-out, or by the caller's own deadline when that comes first, with the failure text of the
// step it was in. The servers pace their bytes a second apart against a two-second time-out, so that no pause
// comes within a second of the time-out of inactivity, and every bound leaves a second of margin.

#include "http/web_request.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "http/failure_texts.h"
#include "support/raw_test_server.h"

namespace tovalen::http {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::RawConnection;
using testsupport::RawTestServer;

const std::string CallerHeaders = "caller responseHeaders";
const std::string CallerBody = "caller responseBody";

/// Far longer than any request here may last.
constexpr int EndlessPieces = 60;
const std::string Alphabet = "abcdefghijklmnopqrstuvwxyz";

/// Sends the first piece at once and each further one a second after the one before, then closes.
RawTestServer::Script OneASecond(std::vector<std::string> pieces) {
    return [pieces = std::move(pieces)](RawConnection& connection) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if ((i > 0 && !connection.Pause(1s)) || !connection.Send(pieces[i]))
                return;
    };
}

/// A status line, then a new header line every second: the headers never end.
RawTestServer::Script HeaderLineASecond() {
    std::vector<std::string> pieces{"HTTP/1.1 200 OK\r\n"};
    for (int i = 0; i < EndlessPieces; ++i)
        pieces.push_back("X-Line-" + std::to_string(i) + ": " + std::to_string(i) + "\r\n");
    return OneASecond(std::move(pieces));
}

/// An interim response every second: the final one never comes.
RawTestServer::Script InterimResponseASecond() {
    return OneASecond(std::vector<std::string>(EndlessPieces, "HTTP/1.1 102 Processing\r\n\r\n"));
}

/// The headers at once, then `body` one byte a second.
RawTestServer::Script BodyByteASecond(const std::string& body) {
    std::vector<std::string> pieces{
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"};
    for (const char byte : body)
        pieces.emplace_back(1, byte);
    return OneASecond(std::move(pieces));
}

/// A redirect back to itself whose header lines come a second apart: each hop takes three seconds.
RawTestServer::Script SlowRedirectToItself() {
    return OneASecond(
        {"HTTP/1.1 302 Found\r\n", "Location: /again\r\n", "Connection: close\r\nContent-Length: 0\r\n", "\r\n"});
}

struct Trickle {
    const char* name;
    RawTestServer::Script serve;
    int timeoutSeconds = 2;
    std::optional<Clock::duration> deadlineAfter = std::nullopt; ///< the caller's deadline, this long after the call
    std::string statusText;
    std::string page = "";       ///< with `cutShort`, the page is a part of it from its start, not empty
    bool cutShort = false;       ///< the body that arrived, cut short by the deadline
    std::chrono::seconds endsAt; ///< when the request ends at the earliest (its deadline, or the server's end)
    int connections = 1;
};

void PrintTo(const Trickle& trickle, std::ostream* out) {
    *out << trickle.name;
}

const Trickle Trickles[] = {
    // Each new line moves the transfer, so only the deadline of twice the time-out ends it.
    {.name = "HeaderLineEverySecond", .serve = HeaderLineASecond(), .statusText = NoResponse, .endsAt = 4s},
    {.name = "InterimResponseEverySecond", .serve = InterimResponseASecond(), .statusText = NoResponse, .endsAt = 4s},
    // The response is there: its headers are taken apart and the part of the body that arrived is the page.
    {.name = "BodyByteEverySecond",
     .serve = BodyByteASecond(Alphabet),
     .statusText = ReadFailed,
     .page = Alphabet,
     .cutShort = true,
     .endsAt = 4s},
    // Three seconds a hop stays within twice the time-out; the second hop is cut in its headers, as the chain
    // shares the first hop's deadline.
    {.name = "RedirectHopsEachTrickle",
     .serve = SlowRedirectToItself(),
     .statusText = NoResponse,
     .endsAt = 4s,
     .connections = 2},
    // The caller's deadline ends the request when it comes first, and only then.
    {.name = "CallerDeadlineBeforeTwiceTheTimeout",
     .serve = BodyByteASecond(Alphabet),
     .timeoutSeconds = 10,
     .deadlineAfter = 2s,
     .statusText = ReadFailed,
     .page = Alphabet,
     .cutShort = true,
     .endsAt = 2s},
    {.name = "CallerDeadlineAfterTwiceTheTimeout",
     .serve = HeaderLineASecond(),
     .deadlineAfter = 60s,
     .statusText = NoResponse,
     .endsAt = 4s},
    // A deadline shared with earlier requests that used it up: nothing goes out.
    {.name = "CallerDeadlineAlreadyPast",
     .serve = HeaderLineASecond(),
     .deadlineAfter = -1s,
     .statusText = SendFailed,
     .endsAt = 0s,
     .connections = 0},
    // Longer than the time-out, within twice it: the whole page.
    {.name = "TrickleDoneWithinTheDeadline",
     .serve = BodyByteASecond("abc"),
     .statusText = "200 OK",
     .page = "abc",
     .endsAt = 3s},
    {.name = "FastResponse",
     .serve = RawTestServer::Reply("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 4\r\n\r\nfast"),
     .timeoutSeconds = 1,
     .deadlineAfter = 10s,
     .statusText = "200 OK",
     .page = "fast",
     .endsAt = 0s},
};

class WebRequestDeadline : public ::testing::TestWithParam<Trickle> {};

TEST_P(WebRequestDeadline, EndsByItsDeadlineWithTheStepsText) {
    const Trickle& trickle = GetParam();
    RawTestServer server(trickle.serve);
    ASSERT_TRUE(server.Listening());

    WebRequestOptions options;
    options.timeoutSeconds = trickle.timeoutSeconds;
    WebRequestResult result;
    result.responseHeaders = CallerHeaders;
    result.responseBody = CallerBody;
    const Clock::time_point start = Clock::now();
    if (trickle.deadlineAfter)
        options.deadline = start + *trickle.deadlineAfter;
    const std::string page = WebRequest(server.Url("/"), options, result);
    const Clock::duration elapsed = Clock::now() - start;

    EXPECT_EQ(result.statusText, trickle.statusText);
    if (trickle.cutShort) {
        EXPECT_FALSE(page.empty());
        EXPECT_LT(page.size(), trickle.page.size());
        EXPECT_EQ(trickle.page.rfind(page, 0), 0u) << page;
    } else {
        EXPECT_EQ(page, trickle.page);
    }
    if (trickle.statusText == SendFailed || trickle.statusText == NoResponse) {
        EXPECT_EQ(result.responseHeaders, CallerHeaders);
        EXPECT_EQ(result.responseBody, CallerBody);
    } else {
        EXPECT_EQ(result.responseHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << result.responseHeaders;
        EXPECT_EQ(result.responseBody, page);
    }
    EXPECT_EQ(server.ConnectionCount(), trickle.connections);
    EXPECT_GE(elapsed, trickle.endsAt);
    EXPECT_LT(elapsed, trickle.endsAt + 1s);
}

INSTANTIATE_TEST_SUITE_P(WebRequest, WebRequestDeadline, ::testing::ValuesIn(Trickles),
                         [](const ::testing::TestParamInfo<Trickle>& info) { return std::string(info.param.name); });

TEST(WebRequestSharedDeadline, EndsEveryRequestThatPassesIt) {
    // As a fetch that tries one address and then another: the first request uses the time up, the second,
    // with a time-out of its own that would allow it four more seconds, ends at once.
    RawTestServer first(HeaderLineASecond());
    RawTestServer second(RawTestServer::Reply("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok"));
    const Clock::time_point start = Clock::now();
    WebRequestOptions options;
    options.timeoutSeconds = 2;
    options.deadline = start + 3s;
    WebRequestResult firstResult;
    EXPECT_EQ(WebRequest(first.Url("/"), options, firstResult), "");
    EXPECT_EQ(firstResult.statusText, NoResponse);
    const Clock::duration firstElapsed = Clock::now() - start;
    EXPECT_GE(firstElapsed, 3s);
    EXPECT_LT(firstElapsed, 4s);

    WebRequestResult secondResult;
    EXPECT_EQ(WebRequest(second.Url("/"), options, secondResult), "");
    EXPECT_EQ(secondResult.statusText, SendFailed);
    EXPECT_EQ(second.ConnectionCount(), 0);
    EXPECT_LT(Clock::now() - start, 4s);
}

} // namespace
} // namespace tovalen::http
