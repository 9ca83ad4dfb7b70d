// Every way a loopback server can fail a request, one row each: what the caller gets back, and that the call
// ends on its own well within a bound far above its two-second time-out. Whatever races the time-out (a reset
// after 300 ms, a drip every 300 ms) stays more than a second clear of it.

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "http/failure_texts.h"
#include "http/web_request.h"
#include "support/closed_port.h"
#include "support/raw_test_server.h"

namespace tovalen::http {
namespace {

using namespace std::chrono_literals;
using testsupport::ClosedPort;
using testsupport::RawConnection;
using testsupport::RawTestServer;

// What the out-parameters hold before the call, to show which ones a failed request leaves alone.
const std::string CallerCookies = "caller newCookies;";
const std::string CallerHeaders = "caller responseHeaders";
const std::string CallerLocation = "caller redirectLocation";
const std::string CallerBody = "caller responseBody";

constexpr int TimeoutSeconds = 2;
constexpr std::size_t BigBody = 50u << 20;

/// Bytes `offset` to `offset + size` of a printable filler whose period (89) divides no buffer size, so a lost,
/// repeated or reordered piece shows.
std::string Filler(std::size_t size, std::size_t offset = 0) {
    std::string filler(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        filler[i] = static_cast<char>('!' + (offset + i) % 89);
    return filler;
}

std::string Head(std::string_view lines) {
    return "HTTP/1.1 200 OK\r\nConnection: close\r\n" + std::string(lines) + "\r\n";
}

std::string ManyCookiesHead(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "Set-Cookie: c" + std::to_string(i) + "=v; path=/\r\n";
    return Head(lines + "Content-Length: 2\r\n");
}

std::string ManyCookies(int count) {
    std::string cookies;
    for (int i = 0; i < count; ++i)
        cookies += (i ? "; c" : "c") + std::to_string(i) + "=v";
    return cookies;
}

/// Equal texts, or where they part: big texts are never printed whole.
::testing::AssertionResult Same(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    auto around = [at](const std::string& text) { return ::testing::PrintToString(text.substr(at, 40)); };
    return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size()
                                         << "; they part at byte " << at << ": " << around(actual) << " vs "
                                         << around(expected);
}

struct Fault {
    const char* name;
    RawTestServer::Script serve; ///< empty: nothing listens on the port
    std::string statusText;
    std::string page;
    std::string body = CallerBody; ///< responseBody
    std::string cookies = "";      ///< appended to newCookies
    std::size_t filler = 0;        ///< page and body go on with this many filler bytes
    int connections = 1;
    std::chrono::milliseconds atLeast = 0ms; ///< a stall has to last its whole time-out
    std::chrono::seconds bound = 6s;         ///< only catches a hang
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

/// Sends `bytes`, then stands still until the server stops.
RawTestServer::Script SendAndStall(std::string bytes) {
    return [bytes = std::move(bytes)](RawConnection& connection) {
        connection.Send(bytes);
        connection.Pause(60s);
    };
}

/// Sends `bytes`, waits until the client has surely read them, then resets the connection.
RawTestServer::Script SendAndReset(std::string bytes) {
    return [bytes = std::move(bytes)](RawConnection& connection) {
        if (connection.Send(bytes) && connection.Pause(300ms))
            connection.Reset();
    };
}

const Fault Faults[] = {
    {.name = "ConnectionRefused", .serve = nullptr, .statusText = SendFailed, .page = "", .connections = 0},
    {.name = "ResetBeforeHeaders", .serve = SendAndReset(""), .statusText = NoResponse, .page = ""},
    {.name = "ResetInsideHeaders",
     .serve = SendAndReset("HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\n"),
     .statusText = NoResponse,
     .page = ""},
    {.name = "ResetInsideBody",
     .serve = SendAndReset(Head("Set-Cookie: s=1\r\nContent-Length: 100\r\n") + "partial"),
     .statusText = ReadFailed,
     .page = "partial",
     .body = "partial",
     .cookies = "s=1"},
    {.name = "StallBeforeHeaders", .serve = SendAndStall(""), .statusText = NoResponse, .page = "", .atLeast = 2s},
    {.name = "StallInsideHeaders",
     .serve = SendAndStall("HTTP/1.1 200 OK\r\nX-A:"),
     .statusText = NoResponse,
     .page = "",
     .atLeast = 2s},
    {.name = "StallInsideBody",
     .serve = SendAndStall(Head("Set-Cookie: s=1\r\nContent-Length: 100\r\n") + "partial"),
     .statusText = ReadFailed,
     .page = "partial",
     .body = "partial",
     .cookies = "s=1",
     .atLeast = 2s},
    // Ten pieces 300 ms apart: longer than the time-out in all, yet never still for more than a tenth of it.
    {.name = "SlowDripPastTheTimeout",
     .serve =
         [](RawConnection& connection) {
             const std::string response = Head("Content-Length: 10\r\n") + "drip-drop!";
             const std::size_t piece = response.size() / 10 + 1;
             for (std::size_t at = 0; at < response.size(); at += piece)
                 if (!connection.Pause(300ms) || !connection.Send(response.substr(at, piece)))
                     return;
         },
     .statusText = "200 OK",
     .page = "drip-drop!",
     .body = "drip-drop!",
     .atLeast = 3s},
    {.name = "ChunkedBodyCutShort",
     .serve = RawTestServer::Reply(Head("Transfer-Encoding: chunked\r\n") + "5\r\nhello\r\n3\r\nab"),
     .statusText = ReadFailed,
     .page = "helloab",
     .body = "helloab"},
    {.name = "InvalidStatusLine",
     .serve = RawTestServer::Reply("HTTP/1.1 OK 200\r\nContent-Length: 2\r\n\r\nok"),
     .statusText = NoResponse,
     .page = ""},
    {.name = "NotHttp", .serve = RawTestServer::Reply("SSH-2.0-OpenSSH\r\n\r\n"), .statusText = NoResponse, .page = ""},
    {.name = "HeaderLineOfOneMegabyte",
     .serve = RawTestServer::Reply(Head("X-Big: " + std::string(1u << 20, 'x') + "\r\nContent-Length: 2\r\n") + "ok"),
     .statusText = NoResponse,
     .page = ""},
    // 290 KB of header lines, just under libcurl's limit for a whole block.
    {.name = "TenThousandSetCookieLines",
     .serve = RawTestServer::Reply(ManyCookiesHead(10000) + "ok"),
     .statusText = "200 OK",
     .page = "ok",
     .body = "ok",
     .cookies = ManyCookies(10000)},
    // libcurl takes no header block over 300 KB in all: twice as many lines are no response.
    {.name = "TwentyThousandSetCookieLines",
     .serve = RawTestServer::Reply(ManyCookiesHead(20000) + "ok"),
     .statusText = NoResponse,
     .page = ""},
    // Each hop on a connection of its own, so the count shows that the eleventh answer ends it.
    {.name = "RedirectLoop",
     .serve = RawTestServer::Reply(
         "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"),
     .statusText = NoResponse,
     .page = "",
     .connections = 11},
    {.name = "RedirectToUnreachableHost",
     .serve =
         [](RawConnection& connection) {
             connection.Send("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(ClosedPort()) +
                             "/\r\nSet-Cookie: s=1\r\nContent-Length: 0\r\n\r\n");
         },
     .statusText = NoResponse,
     .page = ""},
    {.name = "EmptyBody",
     .serve = RawTestServer::Reply(Head("Content-Length: 0\r\n")),
     .statusText = "200 OK",
     .page = "",
     .body = ""},
    {.name = "BodyHoldingZeroBytes",
     .serve = RawTestServer::Reply(Head("Content-Length: 8\r\n") + std::string("ab\0cd\0ef", 8)),
     .statusText = "200 OK",
     .page = "ab",
     .body = std::string("ab\0cd\0ef", 8)},
    // Made a megabyte at a time while it goes out: a slow build (sanitizers) must not stall the response.
    {.name = "FiftyMegabyteBody",
     .serve =
         [](RawConnection& connection) {
             constexpr std::size_t Piece = 1u << 20;
             bool sending = connection.Send(Head("Content-Length: " + std::to_string(6 + BigBody) + "\r\n") + "<html>");
             for (std::size_t at = 0; sending && at < BigBody; at += Piece)
                 sending = connection.Send(Filler(Piece, at));
         },
     .statusText = "200 OK",
     .page = "<html>",
     .body = "<html>",
     .filler = BigBody,
     .bound = 60s},
};

class FaultMatrix : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultMatrix, EndsWithADefinedResult) {
    const Fault& fault = GetParam();
    std::optional<RawTestServer> server;
    std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    if (fault.serve) {
        server.emplace(fault.serve);
        ASSERT_TRUE(server->Listening());
        url = server->Url("/");
    }

    WebRequestOptions options;
    options.timeoutSeconds = TimeoutSeconds;
    WebRequestResult result;
    result.newCookies = CallerCookies;
    result.responseHeaders = CallerHeaders;
    result.redirectLocation = CallerLocation;
    result.responseBody = CallerBody;
    const auto start = std::chrono::steady_clock::now();
    const std::string page = WebRequest(url, options, result);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result.statusText, fault.statusText);
    EXPECT_TRUE(Same(page, fault.page + Filler(fault.filler)));
    EXPECT_TRUE(Same(result.responseBody, fault.body + Filler(fault.filler)));
    if (fault.statusText == SendFailed || fault.statusText == NoResponse) {
        // No response to take apart: nothing but the status text is written.
        EXPECT_EQ(result.responseHeaders, CallerHeaders);
        EXPECT_EQ(result.newCookies, CallerCookies);
    } else {
        EXPECT_EQ(result.responseHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << result.responseHeaders.substr(0, 80);
        EXPECT_TRUE(Same(result.newCookies, CallerCookies + fault.cookies));
    }
    EXPECT_EQ(result.redirectLocation, CallerLocation);
    if (server) {
        EXPECT_EQ(server->ConnectionCount(), fault.connections);
    }
    EXPECT_GE(elapsed, fault.atLeast);
    EXPECT_LT(elapsed, fault.bound);
}

INSTANTIATE_TEST_SUITE_P(WebRequest, FaultMatrix, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tovalen::http
