// A caller's limit on the body: a body within it arrives whole, one byte more ends the request there as a body
// cut short, flagged as too large, whose first bytes up to the limit are the page. Without a limit nothing
// changes.

#include "http/web_request.h"

#include <atomic>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "http/failure_texts.h"
#include "support/raw_test_server.h"

namespace tovalen::http {
namespace {

using testsupport::RawConnection;
using testsupport::RawTestServer;

const std::string Ten = "0123456789";

std::string Response(const std::string& head, const std::string& body) {
    return head + "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(WebRequestBodyLimit, EndsTheRequestAtTheLimit) {
    const std::string chunked = "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: "
                                "chunked\r\n\r\n4\r\n0123\r\n6\r\n456789\r\n0\r\n\r\n";
    struct Case {
        const char* name;
        std::string response;
        std::size_t limit;
        bool tooLarge;
    };
    const Case cases[] = {
        {"no limit", Response("HTTP/1.1 200 OK\r\n", Ten), 0, false},
        {"one byte over", Response("HTTP/1.1 200 OK\r\n", Ten), 9, true},
        {"at the limit", Response("HTTP/1.1 200 OK\r\n", Ten), 10, false},
        {"one byte under", Response("HTTP/1.1 200 OK\r\n", Ten), 11, false},
        {"chunks, one byte over", chunked, 9, true},
        {"chunks, at the limit", chunked, 10, false},
        {"an error page over", Response("HTTP/1.1 404 Not Found\r\n", Ten), 5, true},
        {"an empty body", Response("HTTP/1.1 200 OK\r\n", ""), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawTestServer server(RawTestServer::Reply(c.response));
        ASSERT_TRUE(server.Listening());
        WebRequestOptions options;
        options.maxBodyBytes = c.limit;
        WebRequestResult result;
        const std::string page = WebRequest(server.Url("/"), options, result);
        EXPECT_EQ(result.bodyTooLarge, c.tooLarge);
        const std::string expected = c.response.ends_with(Ten) || c.response == chunked ? Ten : "";
        if (c.tooLarge) {
            EXPECT_EQ(result.statusText, ReadFailed);
            EXPECT_EQ(result.responseBody, expected.substr(0, c.limit));
            EXPECT_EQ(page, result.responseBody);
            EXPECT_EQ(result.responseHeaders.rfind("HTTP/1.1 ", 0), 0u) << "the response is there";
        } else {
            EXPECT_NE(result.statusText, ReadFailed);
            EXPECT_EQ(result.responseBody, expected);
            EXPECT_EQ(page, expected);
        }
    }
}

// The limit holds for each hop on its own: the body of a redirect counts for the redirect, and the next hop
// starts from nothing.
TEST(WebRequestBodyLimit, CountsEachHop) {
    const std::string padding(8, '.');
    struct Case {
        const char* name;
        std::size_t redirectBody;
        bool tooLarge;
        std::string statusText;
        int connections;
    };
    const Case cases[] = {
        {"a small redirect body, then ten bytes", 8, false, "200 OK", 2},
        {"a redirect body over the limit", 11, true, ReadFailed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawTestServer server([&c](RawConnection& connection) {
            if (connection.Request().starts_with("GET /next "))
                connection.Send(Response("HTTP/1.1 200 OK\r\n", Ten));
            else
                connection.Send(
                    Response("HTTP/1.1 302 Found\r\nLocation: /next\r\n", std::string(c.redirectBody, '.')));
        });
        ASSERT_TRUE(server.Listening());
        WebRequestOptions options;
        options.maxBodyBytes = 10;
        WebRequestResult result;
        WebRequest(server.Url("/"), options, result);
        EXPECT_EQ(result.statusText, c.statusText);
        EXPECT_EQ(result.bodyTooLarge, c.tooLarge);
        EXPECT_EQ(server.ConnectionCount(), c.connections);
    }
}

// A server that would send 100 MB: the download stops at the limit, long before the server is done.
TEST(WebRequestBodyLimit, StopsTheDownloadThere) {
    constexpr std::size_t Offered = 100u << 20;
    constexpr std::size_t Block = 1u << 20;
    std::atomic<std::size_t> sent = 0;
    {
        RawTestServer server([&sent](RawConnection& connection) {
            if (!connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Offered) + "\r\n\r\n"))
                return;
            const std::string block(Block, 'x');
            while (sent < Offered && connection.Send(block))
                sent += Block;
        });
        ASSERT_TRUE(server.Listening());
        WebRequestOptions options;
        options.maxBodyBytes = Block;
        WebRequestResult result;
        WebRequest(server.Url("/"), options, result);
        EXPECT_TRUE(result.bodyTooLarge);
        EXPECT_EQ(result.statusText, ReadFailed);
        EXPECT_EQ(result.responseBody.size(), Block);
    } // the script has ended: its sends fail once the client is gone
    EXPECT_LT(sent.load(), Offered / 2) << "what the sockets buffer, not the whole offer";
}

// WebRequest as a general client keeps no limit of its own: 17 MiB, more than a board's answer may have, arrive.
TEST(WebRequestBodyLimit, NoneByDefault) {
    const std::string body((17u << 20) + 1, 'x');
    RawTestServer server(RawTestServer::Reply(Response("HTTP/1.1 200 OK\r\n", body)));
    ASSERT_TRUE(server.Listening());
    WebRequestOptions options;
    WebRequestResult result;
    EXPECT_EQ(WebRequest(server.Url("/"), options, result).size(), body.size());
    EXPECT_EQ(result.statusText, "200 OK");
    EXPECT_EQ(result.responseBody.size(), body.size());
    EXPECT_FALSE(result.bodyTooLarge);
}

} // namespace
} // namespace tovalen::http
