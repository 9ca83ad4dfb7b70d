/*
 * Drives WebRequest end to end against local servers: an HttpTestServer carrying the shared
 * routes, which records each request parsed; RawTestServer scripts that send exact bytes and
 * record the raw request text; and bare sockets that never answer. Every call goes through Fetch,
 * which times it and, when given a CA file, switches to the testing entry point that trusts that
 * CA. The tests check the returned page, each field of WebRequestResult, the merged cookies
 * written back into the options, and what each server received. CallerValues pre-fills the result
 * so ExpectUntouched can show which failures leave the caller's values in place. Proxy and TLS
 * tests skip themselves when their helpers cannot run.
 */
#include "http/web_request.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http/failure_texts.h"
#include "http/web_request_testing.h"
#include "support/closed_port.h"
#include "support/forward_proxy.h"
#include "support/http_test_server.h"
#include "support/raw_test_server.h"
#include "support/test_certificates.h"

namespace tovalen::http {
namespace {

using namespace std::chrono_literals;
using testsupport::ClosedPort;
using testsupport::ForwardProxy;
using testsupport::HttpTestServer;
using testsupport::RawConnection;
using testsupport::RawTestServer;
using testsupport::TestCertificates;

// Expected status text for an address that cannot be parsed; it is compared byte for byte, so the
// escaped bytes must stay exactly as written.
const std::string BadAddress = "701 \xBD\xE2\xCE\xF6URL\xB5\xD8\xD6\xB7\xCA\xA7\xB0\xDC!"; // 701 解析URL地址失败!

// The User-Agent line that goes out when the caller's extra headers give none; the cross-origin
// redirect test also expects it on the later hop.
constexpr const char* DefaultUserAgent = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";

/// One finished call: what went in, what came out, and how long it took.
struct Call {
    // Kept after the call because WebRequest writes the merged cookies back into options.cookies,
    // which CookiesPassedEmptyOrOmitted reads from here.
    WebRequestOptions options;
    // Starts as whatever the test passed to Fetch, so a test can tell a field that was appended to
    // from one that was overwritten or left alone.
    WebRequestResult result;
    std::string page;
    // Wall time of the whole call on the steady clock, covering lookup, connect, every redirect
    // hop and the body; the fault tests bound their outcomes with it.
    std::chrono::milliseconds elapsed{};
};

/// Out-parameters holding the caller's own values, to show which ones a request writes.
WebRequestResult CallerValues() {
    // Each field holds its own recognisable text. A successful call then shows appending, as in
    // "caller newCookiesa=1; b=2", and a failed one shows the text left as it was.
    WebRequestResult result;
    result.newCookies = "caller newCookies";
    result.responseHeaders = "caller responseHeaders";
    result.redirectLocation = "caller redirectLocation";
    result.statusText = "caller statusText";
    result.responseBody = "caller responseBody";
    return result;
}

// Options and result are taken by value and moved into the Call, so WebRequest writes into the
// copies that the test reads afterwards. An empty caFile takes the ordinary path with the system
// trust store; any other value goes through the testing entry point, which trusts that CA.
Call Fetch(const std::string& url, WebRequestOptions options = {}, WebRequestResult result = {},
           const std::string& caFile = std::string()) {
    Call call{std::move(options), std::move(result), {}, {}};
    const auto start = std::chrono::steady_clock::now();
    call.page = caFile.empty() ? WebRequest(url, call.options, call.result)
                               : testing::WebRequestTrustingCa(caFile, url, call.options, call.result);
    // Measured after WebRequest returns, so it covers every hop and any time spent waiting on a
    // stall.
    call.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return call;
}

// Only the time-out is set; every other option keeps its default.
WebRequestOptions WithTimeout(int seconds) {
    WebRequestOptions options;
    options.timeoutSeconds = seconds;
    return options;
}

// statusText is left out because every failing call writes it; tests compare it to the expected
// failure text on their own.
void ExpectUntouched(const WebRequestResult& result) {
    const WebRequestResult caller = CallerValues();
    EXPECT_EQ(result.newCookies, caller.newCookies);
    EXPECT_EQ(result.responseHeaders, caller.responseHeaders);
    EXPECT_EQ(result.redirectLocation, caller.redirectLocation);
    EXPECT_EQ(result.responseBody, caller.responseBody);
}

/// Percent-encodes everything but unreserved characters and "/", for an address inside a query.
std::string Encoded(std::string_view text) {
    // Indexed by one nibble at a time: '=' is 0x3D and becomes "%3D", and '%' is 0x25 and becomes
    // "%25". An already encoded "%3D" therefore becomes "%253D" and survives one round of
    // decoding.
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Converted to unsigned char because std::isalnum is undefined for negative values, and so
        // that byte >> 4 stays within 0..15 for bytes above 0x7F.
        const auto byte = static_cast<unsigned char>(c);
        // '/' stays readable, but '?', '&' and '=' are encoded, so an inner address's query stays
        // inside the outer to= parameter instead of splitting it.
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        }
    }
    return encoded;
}

// True only when every '\n' has a '\r' just before it and the block ends in the blank line
// "\r\n\r\n". The i == 0 test counts a leading '\n' as bare without reading before the string, and
// a block shorter than four bytes fails.
bool AllLinesEndWithCrLf(const std::string& block) {
    for (std::size_t i = 0; i < block.size(); ++i)
        if (block[i] == '\n' && (i == 0 || block[i - 1] != '\r'))
            return false;
    return block.size() >= 4 && block.compare(block.size() - 4, 4, "\r\n\r\n") == 0;
}

/// The routes most tests share, on one server per test.
void AddRoutes(httplib::Server& routes) {
    // Two Set-Cookie lines, one with a path attribute, so tests can check that newCookies joins
    // them as "a=1; b=2" without the attribute.
    routes.Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Test", "1");
        res.set_header("Set-Cookie", "a=1; path=/");
        res.set_header("Set-Cookie", "b=2");
        res.set_content("<html>hello</html>", "text/html");
    });
    // The regex admits only digits, so std::stoi always gets a number. The status becomes whatever
    // the path names, and the body repeats it.
    routes.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    // One handler shared by five verbs, so the method and body tests read the method from
    // server.LastRequest() rather than from the page.
    const httplib::Server::Handler echo = [](const httplib::Request&, httplib::Response& res) {
        res.set_content("echo", "text/plain");
    };
    routes.Get("/echo", echo).Post("/echo", echo).Put("/echo", echo).Delete("/echo", echo).Options("/echo", echo);
    // /go?to=<address>&code=<status>&cookie=<pair>: a redirect, optionally setting a cookie.
    routes.Get("/go", [](const httplib::Request& req, httplib::Response& res) {
        // Defaults to 302. The code parameter selects 301, 303, 307 or 308 for
        // RedirectMethodRules, and to is copied into Location as given, relative or absolute.
        res.status = req.has_param("code") ? std::stoi(req.get_param_value("code")) : 302;
        res.set_header("Location", req.get_param_value("to"));
        if (req.has_param("cookie"))
            res.set_header("Set-Cookie", req.get_param_value("cookie") + "; path=/");
        res.set_content("moved", "text/plain");
    });
    // The POST variant reads code without a fallback and sends no body; RedirectMethodRules always
    // passes a code.
    routes.Post("/go", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.get_param_value("code"));
        res.set_header("Location", req.get_param_value("to"));
    });
    // Redirects to itself without end, so only the redirect limit stops it.
    routes.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/loop");
    });
    // Last stop of the redirect chain; its e=3 is the only cookie from the chain that appears in
    // newCookies.
    routes.Get("/end", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "e=3; path=/");
        res.set_content("end", "text/plain");
    });
    // Answers only the exact Basic line, with 401 and an empty body otherwise, so the status shows
    // whether credentials went out.
    routes.Get("/auth", [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Authorization") == "Basic dTpw") // u:p
            res.set_content("welcome", "text/plain");
        else
            res.status = 401;
    });
    // The length argument keeps the NUL and the three bytes after it; constructing from the bare
    // literal would stop at the NUL.
    routes.Get("/zero", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string("abc\0def", 7), "application/octet-stream");
    });
    routes.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        // Called with the running offset: at 0, 1000 and 2000 it writes 1000 copies of 'a' +
        // offset / 1000, that is 'a', 'b' and 'c'. At 3000 it ends the stream, giving 3000 bytes
        // in three chunks.
        res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset < 3000)
                sink.write(std::string(1000, static_cast<char>('a' + offset / 1000)).data(), 1000);
            else
                sink.done();
            return true;
        });
    });
    // The page declares utf-8 in a meta tag, and its non-ASCII bytes are the UTF-8 form of the
    // text that /gb2312 serves in its own two-byte form.
    routes.Get("/utf8", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><meta charset=\"utf-8\"><p>\xE4\xBD\xA0</p></html>", "text/html");
    });
    routes.Get("/gb2312", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<meta charset=gb2312><p>\xC4\xE3</p>", "text/html");
    });
}

// Each test gets a fresh server with the shared routes, so Requests() and LastRequest() hold only
// that test's traffic.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddRoutes(server.Routes());
        ASSERT_TRUE(server.Start());
    }

    HttpTestServer server;
};

// ---------------------------------------------------------------------------------------------------------------
// Responses

TEST_F(WebRequestTest, ReturnsPageStatusHeadersAndCookies) {
    // Pre-filled values show that newCookies is appended to and that redirectLocation is kept when
    // the response has no Location.
    const Call call = Fetch(server.Url("/page"), {}, CallerValues());
    EXPECT_EQ(call.page, "<html>hello</html>");
    EXPECT_EQ(call.result.statusText, "200 OK");
    EXPECT_EQ(call.result.responseBody, "<html>hello</html>");
    EXPECT_EQ(call.result.newCookies, "caller newCookiesa=1; b=2") << "appended to, as documented";
    EXPECT_EQ(call.result.redirectLocation, "caller redirectLocation") << "no Location line";
    const std::string& headers = call.result.responseHeaders;
    EXPECT_EQ(headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << headers;
    EXPECT_NE(headers.find("\r\nX-Test: 1\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("\r\nSet-Cookie: a=1; path=/\r\n"), std::string::npos) << headers;
    EXPECT_EQ(headers.substr(headers.size() - 4), "\r\n\r\n");
}

TEST_F(WebRequestTest, ErrorStatusIsAnAnswerNotAFailure) {
    // 404 and 500 are complete answers: the body is the page and the status line is the status
    // text.
    for (const char* code : {"404", "500"}) {
        SCOPED_TRACE(code);
        const Call call = Fetch(server.Url("/status/") + code);
        EXPECT_EQ(call.page, std::string("status ") + code);
        EXPECT_EQ(call.result.statusText,
                  std::string(code) + (code == std::string("404") ? " Not Found" : " Internal Server Error"));
    }
}

// The page stops at the first NUL, "abc", while responseBody keeps all seven bytes.
TEST_F(WebRequestTest, ZeroBytesEndThePageButStayInTheBody) {
    const Call call = Fetch(server.Url("/zero"));
    EXPECT_EQ(call.page, "abc");
    EXPECT_EQ(call.result.responseBody, std::string("abc\0def", 7));
}

TEST_F(WebRequestTest, ChunkedBodyArrivesWhole) {
    const Call call = Fetch(server.Url("/chunked"));
    EXPECT_EQ(call.page, std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c'));
    EXPECT_EQ(call.result.statusText, "200 OK");
}

TEST_F(WebRequestTest, PageInAnotherCharsetComesBackAsGbk) {
    // Both charsets end up as the same page bytes; responseBody keeps what the server sent.
    const Call utf8 = Fetch(server.Url("/utf8"));
    EXPECT_EQ(utf8.page, "<html><meta charset=\"utf-8\"><p>\xC4\xE3</p></html>");
    EXPECT_EQ(utf8.result.responseBody, "<html><meta charset=\"utf-8\"><p>\xE4\xBD\xA0</p></html>") << "raw bytes";
    EXPECT_EQ(Fetch(server.Url("/gb2312")).page, "<meta charset=gb2312><p>\xC4\xE3</p>");
}

// Four threads making ten requests each, 40 in all. good is atomic because the threads increment
// it at once. Requiring newCookies to be exactly "a=1; b=2" shows that no cookies carry over
// between concurrent calls.
TEST_F(WebRequestTest, ManyRequestsAtOnceOnManyThreads) {
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                const Call call = Fetch(server.Url("/page"));
                if (call.page == "<html>hello</html>" && call.result.newCookies == "a=1; b=2")
                    ++good;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // All threads are joined before the count is read, so every increment is counted.
    EXPECT_EQ(good, 40);
}

// ---------------------------------------------------------------------------------------------------------------
// What goes out

TEST_F(WebRequestTest, DefaultHeaderBlock) {
    // The return value is ignored; only the request the server received is checked.
    Fetch(server.Url("/echo"));
    const auto sent = server.LastRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.Header("User-Agent"), DefaultUserAgent);
    EXPECT_EQ(sent.Header("Accept"), "text/html, application/xhtml+xml, */*");
    EXPECT_EQ(sent.Header("Accept-Encoding"), "gbk, GB2312");
    EXPECT_EQ(sent.Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(sent.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(sent.Header("Host"), server.HostPort());
    // None of these lines goes out when the caller gives no cookies, post data, credentials or
    // proxy.
    for (const char* absent : {"Cookie", "Content-Type", "Expect", "Authorization", "Proxy-Authorization"})
        EXPECT_EQ(sent.HeaderCount(absent), 0u) << absent;
}

TEST_F(WebRequestTest, CallerLinesOverrideDefaults) {
    struct Case {
        const char* extraHeaders;
        const char* name;
        std::size_t count;
        const char* value;
    };
    const Case cases[] = {
        {"User-Agent: X", "User-Agent", 1, "X"},
        {"user-agent: lower", "User-Agent", 1, "lower"},
        // "Accept: " occurs inside the caller's line, so no Accept line goes out at all.
        {"X-Accept: 1", "Accept", 0, ""},
        {"X-Accept: 1", "X-Accept", 1, "1"},
        {"Accept: text/plain", "Accept", 1, "text/plain"},
        {"Cache-Control: max-age=0", "Cache-Control", 1, "max-age=0"},
        {"X-A: 1\r\nX-A: 2", "X-A", 1, "2"},
        {"no colon here\r\nX-B: 1", "X-B", 1, "1"},
        // A bare line break still separates lines; nothing raw reaches the wire.
        {"X-C: 1\nX-D: 2", "X-D", 1, "2"},
        {"X-C: 1\nX-D: 2", "X-C", 1, "1"},
    };
    // Each case is a separate request, so LastRequest() is always the one made with that case's
    // extra headers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraHeaders);
        WebRequestOptions options;
        options.extraHeaders = c.extraHeaders;
        EXPECT_EQ(Fetch(server.Url("/echo"), options).result.statusText, "200 OK");
        const auto sent = server.LastRequest();
        EXPECT_EQ(sent.HeaderCount(c.name), c.count) << c.name;
        EXPECT_EQ(sent.Header(c.name), c.value);
    }
}

// Method codes follow MethodTable: 1 is POST, 3 is PUT and 5 is DELETE.
TEST_F(WebRequestTest, PostBodyAndItsContentType) {
    struct Case {
        const char* name;
        int method;
        const char* extraHeaders;
        std::string postData;
        const char* verb;
        std::size_t contentTypes;
        const char* contentType;
    };
    const Case cases[] = {
        {"form type by default", 1, "", "a=1&b=2", "POST", 1, "application/x-www-form-urlencoded"},
        {"a lower-case caller line does not suppress it", 1, "content-type: text/plain", "x", "POST", 1,
         "application/x-www-form-urlencoded"},
        {"the exact spelling does", 1, "Content-Type: text/plain", "x", "POST", 1, "text/plain"},
        {"empty POST", 1, "", "", "POST", 1, "application/x-www-form-urlencoded"},
        {"other methods get none", 3, "", "data", "PUT", 0, ""},
        {"unless the caller gives one", 3, "Content-Type: text/plain", "data", "PUT", 1, "text/plain"},
        {"a body with DELETE", 5, "", "gone", "DELETE", 0, ""},
        // Past 1 MiB libcurl would ask for "100-continue" and wait for a server that may never answer it.
        {"a large body goes at once", 1, "Content-Type: text/plain", std::string(3 << 20, 'z'), "POST", 1,
         "text/plain"},
    };
    // Every case posts to /echo, so a page of "echo" shows that the request completed before its
    // headers are checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebRequestOptions options;
        options.method = c.method;
        options.extraHeaders = c.extraHeaders;
        options.postData = c.postData;
        EXPECT_EQ(Fetch(server.Url("/echo"), options).page, "echo");
        const auto sent = server.LastRequest();
        EXPECT_EQ(sent.method, c.verb);
        // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch on the 3 MiB case does not print both
        // bodies.
        EXPECT_TRUE(sent.body == c.postData);
        // Content-Length must match even for an empty POST, which sends "0".
        EXPECT_EQ(sent.Header("Content-Length"), std::to_string(c.postData.size()));
        EXPECT_EQ(sent.HeaderCount("Content-Type"), c.contentTypes);
        EXPECT_EQ(sent.Header("Content-Type"), c.contentType);
        EXPECT_EQ(sent.HeaderCount("Expect"), 0u);
    }
}

// Maps each method code to the verb on the wire. Codes outside 0..7, such as -1, 8 and 1000, fall
// back to GET. The raw server records the request text, so the line up to the first CRLF is the
// request line.
TEST(WebRequestWire, MethodTable) {
    RawTestServer raw(RawTestServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"));
    ASSERT_TRUE(raw.Listening());
    struct Case {
        int method;
        const char* requestLine;
    };
    const Case cases[] = {
        {-1, "GET /m HTTP/1.1"},    {0, "GET /m HTTP/1.1"},     {1, "POST /m HTTP/1.1"},   {2, "HEAD /m HTTP/1.1"},
        {3, "PUT /m HTTP/1.1"},     {4, "OPTIONS /m HTTP/1.1"}, {5, "DELETE /m HTTP/1.1"}, {6, "TRACE /m HTTP/1.1"},
        {7, "CONNECT /m HTTP/1.1"}, {8, "GET /m HTTP/1.1"},     {1000, "GET /m HTTP/1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        WebRequestOptions options = WithTimeout(2);
        options.method = c.method;
        const Call call = Fetch(raw.Url("/m"), options);
        EXPECT_EQ(call.result.statusText, "200 OK");
        // A HEAD response carries no body, so the server's "ok" is not read as a page.
        EXPECT_EQ(call.page, c.method == 2 ? "" : "ok");
        const std::string request = raw.Requests().back();
        EXPECT_EQ(request.substr(0, request.find("\r\n")), c.requestLine);
    }
}

// The request line shows how each address is split. The fragment and the user info are dropped,
// the user info sending no Authorization. Bytes above 0x7F, spaces and line breaks are
// percent-encoded, so no caller text can start a header line.
TEST(WebRequestWire, AddressSplit) {
    RawTestServer raw(RawTestServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"));
    ASSERT_TRUE(raw.Listening());
    const std::string hostPort = "127.0.0.1:" + std::to_string(raw.Port());
    struct Case {
        std::string url;
        const char* requestLine;
    };
    const Case cases[] = {
        {"http://" + hostPort, "GET / HTTP/1.1"},
        {"http://" + hostPort + "?x=1", "GET / HTTP/1.1"}, // no path: "/" alone, its query dropped
        {"http://" + hostPort + "/a?x=1", "GET /a?x=1 HTTP/1.1"},
        {"http://" + hostPort + "/a?x=1#part", "GET /a?x=1 HTTP/1.1"},
        {"http://" + hostPort + "/a/../b//c", "GET /a/../b//c HTTP/1.1"},
        {"http://user:pw@" + hostPort + "/p", "GET /p HTTP/1.1"},
        {"HTTP://" + hostPort + "/upper", "GET /upper HTTP/1.1"},
        {"http://" + hostPort + "/\xC4\xE3?q=\xBA\xC3", "GET /%C4%E3?q=%BA%C3 HTTP/1.1"},
        {"http://" + hostPort + "/a b\r\nX-Injected: 1", "GET /a%20b%0D%0AX-Injected:%201 HTTP/1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Call call = Fetch(c.url, WithTimeout(2));
        EXPECT_EQ(call.page, "ok");
        const std::string request = raw.Requests().back();
        EXPECT_EQ(request.substr(0, request.find("\r\n")), c.requestLine);
        EXPECT_EQ(request.find("Authorization"), std::string::npos);
        EXPECT_EQ(request.find("\r\nX-Injected"), std::string::npos);
    }
}

// Each address fails to parse before any connection, including a port above 65535 and an unclosed
// IPv6 bracket. The result keeps the caller's values.
TEST(WebRequestWire, BadAddressFailsBeforeAnythingIsSent) {
    // Copies each const char* into a std::string for SCOPED_TRACE and Fetch.
    for (const std::string url : {"", "ftp://127.0.0.1/", "127.0.0.1/x", "//127.0.0.1/", "http://", "http:///x",
                                  "http//127.0.0.1/", "mailto:someone", "http://127.0.0.1:99999/", "https://[::1/"}) {
        SCOPED_TRACE(url);
        const Call call = Fetch(url, {}, CallerValues());
        EXPECT_EQ(call.page, "");
        EXPECT_EQ(call.result.statusText, BadAddress);
        ExpectUntouched(call.result);
    }
}

// Nothing listens on the port, so the failure comes at connect time; the two-second time-out
// bounds the test if it does not.
TEST(WebRequestWire, ConnectionRefusedIsASendFailure) {
    const Call call = Fetch("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", WithTimeout(2), CallerValues());
    EXPECT_EQ(call.page, "");
    EXPECT_EQ(call.result.statusText, SendFailed);
    ExpectUntouched(call.result);
}

// All four proxy variables point at a closed port, so a request that honoured any of them could
// not reach the server and return "direct".
TEST(WebRequestWire, EnvironmentProxyIsNeverUsed) {
    RawTestServer raw(RawTestServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\ndirect"));
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        setenv(name, deadProxy.c_str(), 1);
    const Call call = Fetch(raw.Url("/"), WithTimeout(2));
    // Unset before the checks, so the variables are gone for later tests in the same process
    // whatever the outcome.
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    EXPECT_EQ(call.page, "direct");
}

// ---------------------------------------------------------------------------------------------------------------
// Cookies, credentials, redirects

TEST_F(WebRequestTest, CookiesPassedEmptyOrOmitted) {
    // Three forms of options.cookies. When absent, no Cookie line goes out and nothing is written
    // back. When empty, no line goes out but the server's cookies are merged back. When given, the
    // text is sent verbatim, and in the merge the server's a=1 replaces the caller's a=0 and x=1
    // is kept.
    WebRequestOptions omitted;
    const Call plain = Fetch(server.Url("/page"), omitted);
    EXPECT_EQ(server.LastRequest().HeaderCount("Cookie"), 0u);
    EXPECT_EQ(plain.result.newCookies, "a=1; b=2");
    EXPECT_FALSE(plain.options.cookies.has_value());

    WebRequestOptions empty;
    empty.cookies = "";
    const Call merged = Fetch(server.Url("/page"), empty);
    EXPECT_EQ(server.LastRequest().HeaderCount("Cookie"), 0u) << "an empty text sends no Cookie line";
    EXPECT_EQ(merged.result.newCookies, "a=1; b=2");
    EXPECT_EQ(merged.options.cookies, "a=1; b=2") << "passed cookies are merged";

    WebRequestOptions passed;
    passed.cookies = "x=1; a=0";
    const Call sent = Fetch(server.Url("/page"), passed);
    EXPECT_EQ(server.LastRequest().HeaderCount("Cookie"), 1u);
    EXPECT_EQ(server.LastRequest().Header("Cookie"), "x=1; a=0") << "sent exactly as given";
    EXPECT_EQ(sent.result.newCookies, "a=1; b=2; x=1");
    EXPECT_EQ(sent.options.cookies, "a=1; b=2; x=1");
}

// Both hops use /go on the same server, so same-host cookie handling applies throughout.
TEST_F(WebRequestTest, RedirectChainCarriesItsCookiesOnlyWhenCookiesArePassed) {
    // /go sets r1 and moves on to /go, which sets r2 and moves on to /end, which sets e.
    const std::string url = server.Url("/go?cookie=r1%3D1&to=" + Encoded("/go?cookie=r2%3D2&to=/end"));
    WebRequestOptions withCookies;
    withCookies.cookies = "c=0";
    WebRequestResult untouched;
    untouched.redirectLocation = "caller redirectLocation";
    const Call carried = Fetch(url, withCookies, untouched);
    EXPECT_EQ(carried.page, "end");
    EXPECT_EQ(carried.result.statusText, "200 OK");
    EXPECT_EQ(carried.result.redirectLocation, "caller redirectLocation") << "the final response has none";
    // Only the final response's cookie comes first, followed by the caller's; r1 and r2 from the
    // hops appear only on the wire.
    EXPECT_EQ(carried.result.newCookies, "e=3; c=0") << "cookies of the final response, merged";
    // Three requests: the two /go hops and /end.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Header("Cookie"), "c=0");
    EXPECT_EQ(requests[1].HeaderCount("Cookie"), 1u) << "one Cookie line on a same-host hop";
    EXPECT_EQ(requests[1].Header("Cookie"), "r1=1; c=0");
    EXPECT_EQ(requests[2].HeaderCount("Cookie"), 1u);
    const std::string last = requests[2].Header("Cookie");
    EXPECT_TRUE(last == "r1=1; r2=2; c=0" || last == "r2=2; r1=1; c=0") << last
                                                                        << ": the engine's in its order, "
                                                                           "then the caller's";

    // The same chain without caller cookies; requests from index 3 on belong to it, and none of
    // them carries a Cookie line.
    const Call dropped = Fetch(url);
    EXPECT_EQ(dropped.page, "end");
    EXPECT_EQ(dropped.result.newCookies, "e=3");
    for (std::size_t i = 3; i < server.Requests().size(); ++i)
        EXPECT_EQ(server.Requests()[i].HeaderCount("Cookie"), 0u);
}

// A second server with the same routes is the other origin. The Cookie line, the caller's
// Authorization line and the Basic credentials all stop at the first server, while the ordinary
// lines go on.
TEST_F(WebRequestTest, RedirectToAnotherOriginCarriesNoCallerCookiesOrCredentials) {
    HttpTestServer other;
    AddRoutes(other.Routes());
    ASSERT_TRUE(other.Start());
    WebRequestOptions options;
    options.cookies = "secret=1";
    options.extraHeaders = "Authorization: Bearer token";
    options.userName = "u";
    options.password = "p";
    const Call call = Fetch(server.Url("/go?to=" + Encoded(other.Url("/echo"))), options);
    EXPECT_EQ(call.page, "echo");
    EXPECT_EQ(server.LastRequest().Header("Cookie"), "secret=1");
    EXPECT_EQ(server.LastRequest().Header("Authorization"), "Bearer token") << "the caller's line wins";
    const auto hop = other.LastRequest();
    EXPECT_EQ(hop.HeaderCount("Cookie"), 0u);
    EXPECT_EQ(hop.HeaderCount("Authorization"), 0u);
    EXPECT_EQ(hop.Header("User-Agent"), DefaultUserAgent) << "the other lines travel on";
}

// With noRedirect the 302 itself is the result: its body is the page, its Location is in
// redirectLocation, its cookie is in newCookies, and only one request is made.
TEST_F(WebRequestTest, NoRedirectReturnsTheRedirectItself) {
    WebRequestOptions options;
    options.noRedirect = true;
    const Call call = Fetch(server.Url("/go?to=/next&cookie=k%3Dv"), options);
    EXPECT_EQ(call.page, "moved");
    EXPECT_EQ(call.result.statusText, "302 Found");
    EXPECT_EQ(call.result.redirectLocation, "/next");
    EXPECT_EQ(call.result.newCookies, "k=v");
    EXPECT_EQ(server.Requests().size(), 1u);
}

// The loop gives one request plus ten followed hops, 11 in all, before NoResponse. An ftp target
// stops after the first request. Both results keep the caller's values.
TEST_F(WebRequestTest, RedirectsThatCannotBeFollowedFailAsNoResponse) {
    struct Case {
        const char* name;
        std::string path;
        std::size_t requests;
    };
    const Case cases[] = {
        {"a loop ends after ten hops", "/loop", 11},
        {"only http and https", "/go?to=" + Encoded("ftp://127.0.0.1/file"), 1},
    };
    // The server is shared across cases, so each case counts only the requests added since the one
    // before.
    std::size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Call call = Fetch(server.Url(c.path), WithTimeout(2), CallerValues());
        EXPECT_EQ(call.page, "");
        EXPECT_EQ(call.result.statusText, NoResponse);
        ExpectUntouched(call.result);
        EXPECT_EQ(server.Requests().size() - seen, c.requests);
        seen = server.Requests().size();
    }
}

// 301, 302 and 303 turn a POST into a GET without a body, while 307 and 308 keep POST and its
// body. After PUT, 302 keeps the method and 303 turns it into GET, and 307 keeps DELETE with its
// body.
TEST_F(WebRequestTest, RedirectMethodRules) {
    struct Case {
        const char* code;
        int method;
        const char* verb;
        const char* body;
    };
    const Case cases[] = {
        {"301", 1, "GET", ""},   {"302", 1, "GET", ""},  {"303", 1, "GET", ""}, {"307", 1, "POST", "a"},
        {"308", 1, "POST", "a"}, {"302", 3, "PUT", "a"}, {"303", 3, "GET", ""}, {"307", 5, "DELETE", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " after " + std::to_string(c.method));
        WebRequestOptions options;
        options.method = c.method;
        options.postData = "a";
        const std::string url = server.Url(std::string("/go?code=") + c.code + "&to=/echo");
        if (c.method == 1) {
            EXPECT_EQ(Fetch(url, options).page, "echo");
        } else {
            // Only POST and GET reach /go itself; other verbs are answered by a raw redirect below.
            RawTestServer raw(RawTestServer::Reply(std::string("HTTP/1.1 ") + c.code +
                                                   " Moved\r\nLocation: " + server.Url("/echo") +
                                                   "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
            EXPECT_EQ(Fetch(raw.Url("/"), options).page, "echo");
        }
        // The raw redirect server records nothing in server, so LastRequest() is the hop to /echo
        // in both branches.
        const auto sent = server.LastRequest();
        EXPECT_EQ(sent.target, "/echo");
        EXPECT_EQ(sent.method, c.verb);
        EXPECT_EQ(sent.body, c.body);
    }
}

// Credentials go out only when both the name and the password are non-empty; otherwise the request
// has no Authorization line and /auth answers 401.
TEST_F(WebRequestTest, BasicCredentialsOnlyWithNameAndPassword) {
    struct Case {
        const char* user;
        const char* password;
        const char* status;
    };
    const Case cases[] = {{"u", "p", "200 OK"}, {"u", "", "401 Unauthorized"}, {"", "p", "401 Unauthorized"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + ":" + c.password);
        WebRequestOptions options;
        options.userName = c.user;
        options.password = c.password;
        const Call call = Fetch(server.Url("/auth"), options);
        EXPECT_EQ(call.result.statusText, c.status);
        // A status starting with '2' marks the one case that is expected to send credentials.
        EXPECT_EQ(server.LastRequest().HeaderCount("Authorization"), c.status[0] == '2' ? 1u : 0u);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Misbehaving servers: every case ends with a defined result within the time-out

std::string Head(const std::string& extra = "") {
    // Adds the caller's header lines before "Connection: close" and leaves out the blank line,
    // which each caller appends with its body.
    return "HTTP/1.1 200 OK\r\n" + extra + "Connection: close\r\n";
}

TEST(WebRequestFaults, MalformedAndOddResponses) {
    struct Case {
        const char* name;
        std::string response;
        std::string statusText;
        std::string page;
    };
    // 3000 Set-Cookie lines; newCookies must keep every one, in order, from "c0=v" to "c2999=v".
    std::string manyCookies = Head();
    for (int i = 0; i < 3000; ++i)
        manyCookies += "Set-Cookie: c" + std::to_string(i) + "=v; path=/\r\n";
    manyCookies += "Content-Length: 2\r\n\r\nok";
    const Case cases[] = {
        {"bare line feeds", "HTTP/1.1 200 OK\nX-A: 1\nContent-Length: 2\n\nok", "200 OK", "ok"},
        {"no reason phrase", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok", "200", "ok"},
        {"informational first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "200 OK",
         "ok"},
        {"body until close", "HTTP/1.0 200 OK\r\n\r\nuntil close", "200 OK", "until close"},
        {"chunked with trailer", Head("Transfer-Encoding: chunked\r\n") + "\r\n5\r\nhello\r\n0\r\nX-Late: 1\r\n\r\n",
         "200 OK", "hello"},
        {"raw compressed body", Head("Content-Encoding: gzip\r\nContent-Length: 4\r\n") + "\r\n\x1f\x8bzz", "200 OK",
         "\x1f\x8bzz"},
        {"not HTTP at all", "garbage\r\n\r\n", NoResponse, ""},
        {"broken status code", "HTTP/1.1 2x0 OK\r\n\r\n", NoResponse, ""},
        {"a 1 MB header line", Head("X-Big: " + std::string(1 << 20, 'x') + "\r\n") + "\r\nok", NoResponse, ""},
        {"closed before answering", "", NoResponse, ""},
        {"closed inside the headers", "HTTP/1.1 200 OK\r\nContent-Le", NoResponse, ""},
        {"closed inside the body", Head("Content-Length: 10\r\n") + "\r\n12345", ReadFailed, "12345"},
        {"closed inside a chunk", Head("Transfer-Encoding: chunked\r\n") + "\r\nA\r\n12345", ReadFailed, "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawTestServer raw(RawTestServer::Reply(c.response));
        // A five-second time-out against a four-second bound shows that each outcome came from the
        // bytes received, not from waiting.
        const Call call = Fetch(raw.Url("/"), WithTimeout(5));
        EXPECT_EQ(call.result.statusText, c.statusText);
        EXPECT_EQ(call.page, c.page);
        EXPECT_LT(call.elapsed, 4s) << "decided by what arrived, not by the time-out";
        // Only the successful cases are checked this way. Bare line feeds come back as CRLF, and
        // neither a chunked trailer nor an interim 100 response reaches responseHeaders.
        if (c.statusText == "200 OK") {
            EXPECT_TRUE(AllLinesEndWithCrLf(call.result.responseHeaders)) << call.result.responseHeaders;
            EXPECT_EQ(call.result.responseHeaders.find("X-Late"), std::string::npos);
            EXPECT_EQ(call.result.responseHeaders.find("100 Continue"), std::string::npos);
        }
    }

    RawTestServer raw(RawTestServer::Reply(manyCookies));
    // Reuses the name raw for a separate server, once the case loop's servers are out of scope.
    const Call many = Fetch(raw.Url("/"), WithTimeout(2));
    EXPECT_EQ(many.page, "ok");
    EXPECT_EQ(many.result.newCookies.substr(0, 16), "c0=v; c1=v; c2=v");
    EXPECT_EQ(many.result.newCookies.substr(many.result.newCookies.size() - 7), "c2999=v");
}

// The status line, headers and cookie arrive whole. The body ends after a fraction of its 100
// declared bytes, so the status text is ReadFailed, while newCookies is still appended with s=1
// and the page is charset-converted.
TEST(WebRequestFaults, BodyCutShortIsAFailureThatKeepsWhatArrived) {
    // The page that arrived is decoded like any page; the status text still says that it is not all there.
    RawTestServer raw(RawTestServer::Reply(Head("Set-Cookie: s=1\r\nContent-Length: 100\r\n") +
                                           "\r\n<meta charset=\"utf-8\"><p>\xE4\xBD\xA0"));
    const Call call = Fetch(raw.Url("/"), WithTimeout(2), CallerValues());
    EXPECT_EQ(call.page, "<meta charset=\"utf-8\"><p>\xC4\xE3");
    EXPECT_EQ(call.result.statusText, ReadFailed);
    EXPECT_EQ(call.result.responseBody, "<meta charset=\"utf-8\"><p>\xE4\xBD\xA0");
    EXPECT_EQ(call.result.responseHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(call.result.newCookies, "caller newCookiess=1");
}

// Each server sends its prefix, then stands still for 20 seconds against a one-second time-out.
// The call must last the full second and end well before the server moves again.
TEST(WebRequestFaults, StallsFailWithinTheTimeout) {
    struct Case {
        const char* name;
        const char* scheme;
        std::string before; ///< sent before the server stands still
        std::string statusText;
        std::string page;
    };
    const Case cases[] = {
        {"never answers", "http", "", NoResponse, ""},
        {"never starts TLS", "https", "", SendFailed, ""},
        {"stops inside the headers", "http", "HTTP/1.1 200 OK\r\nX-A:", NoResponse, ""},
        {"stops inside the body", "http", Head("Content-Length: 100\r\n") + "\r\npartial", ReadFailed, "partial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawTestServer raw([&c](RawConnection& connection) {
            connection.Send(c.before);
            connection.Pause(20s);
        });
        const Call call = Fetch(c.scheme + raw.Url("/").substr(4), WithTimeout(1));
        EXPECT_EQ(call.result.statusText, c.statusText);
        EXPECT_EQ(call.page, c.page);
        EXPECT_GE(call.elapsed, 1s) << "a stall has to last the whole time-out";
        EXPECT_LT(call.elapsed, 3s);
    }
}

/// A port on 127.0.0.1 that listens but never accepts: the kernel completes the connection, and what is sent
/// fills its buffers and then stands still.
class DeafListener {
public:
    // The zeroed address has port 0, so the kernel picks one and getsockname reads it back. If any
    // step fails, m_port stays 0, and the test asserts that it is not 0.
    DeafListener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_socket, 1) == 0 && ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~DeafListener() {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    DeafListener(const DeafListener&) = delete;
    DeafListener& operator=(const DeafListener&) = delete;

    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// A 16 MiB POST to a socket that is never accepted: the request stalls while sending, so it is a
// SendFailed with the caller's values kept.
TEST(WebRequestFaults, UploadThatStallsFailsWithinTheTimeout) {
    // Far more than the loopback buffers hold, so the body stops going out part of the way.
    DeafListener deaf;
    ASSERT_NE(deaf.Port(), 0);
    WebRequestOptions options = WithTimeout(1);
    options.method = 1;
    options.postData = std::string(16u << 20, 'z');
    const Call call = Fetch("http://127.0.0.1:" + std::to_string(deaf.Port()) + "/upload", options, CallerValues());
    EXPECT_EQ(call.result.statusText, SendFailed);
    EXPECT_EQ(call.page, "");
    ExpectUntouched(call.result);
    EXPECT_GE(call.elapsed, 1s) << "a stall has to last the whole time-out";
    EXPECT_LT(call.elapsed, 3s);
}

// Six bytes half a second apart take three seconds in all, yet no gap comes near the two-second
// time-out, so the whole body arrives.
TEST(WebRequestFaults, SlowDripKeepsFlowingPastTheTimeout) {
    // A byte every half second for three seconds: longer than the 2-second time-out, yet never still for it.
    RawTestServer raw([](RawConnection& connection) {
        connection.Send(Head("Content-Length: 6\r\n") + "\r\n");
        for (const char byte : std::string("drip!!")) {
            connection.Pause(500ms);
            connection.Send(std::string(1, byte));
        }
    });
    const Call call = Fetch(raw.Url("/"), WithTimeout(2));
    EXPECT_EQ(call.result.statusText, "200 OK");
    EXPECT_EQ(call.page, "drip!!");
    EXPECT_GE(call.elapsed, 3s) << "took longer than the time-out, yet never stood still for it";
}

// The server answers after 2.5 seconds. With 0 and -5 the default applies and the reply arrives;
// with 1 the call gives up after one second.
TEST(WebRequestFaults, TimeoutOfZeroOrLessMeansThirtySeconds) {
    // A server that thinks for 2.5 s: a second and a half too slow for a 1-second time-out, and far within the
    // default 30 seconds.
    RawTestServer raw([](RawConnection& connection) {
        if (connection.Pause(2500ms))
            connection.Send(Head("Content-Length: 4\r\n") + "\r\nlate");
    });
    struct Case {
        int timeoutSeconds;
        std::string statusText;
    };
    for (const Case& c : {Case{0, "200 OK"}, Case{-5, "200 OK"}, Case{1, NoResponse}}) {
        SCOPED_TRACE(c.timeoutSeconds);
        const Call call = Fetch(raw.Url("/"), WithTimeout(c.timeoutSeconds));
        EXPECT_EQ(call.result.statusText, c.statusText);
        EXPECT_LT(call.elapsed, 5s);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// HTTPS and proxies

class WebRequestTls : public ::testing::Test {
protected:
    // Skips before building the server when no certificates exist. The server is held by
    // unique_ptr because it can be constructed only after that check.
    void SetUp() override {
        if (!certs.valid)
            GTEST_SKIP() << "openssl could not make test certificates";
        secure = std::make_unique<HttpTestServer>(certs.serverCertFile, certs.serverKeyFile);
        AddRoutes(secure->Routes());
        ASSERT_TRUE(secure->Start());
    }

    const TestCertificates& certs = TestCertificates::Get();
    std::unique_ptr<HttpTestServer> secure;
};

// The test CA's file is passed so the server's certificate verifies.
TEST_F(WebRequestTls, TrustedServerAnswers) {
    const Call call = Fetch(secure->Url("/page"), WithTimeout(2), {}, certs.caFile);
    EXPECT_EQ(call.page, "<html>hello</html>");
    EXPECT_EQ(call.result.statusText, "200 OK");
}

TEST_F(WebRequestTls, UntrustedCertificateIsASendFailure) {
    // Without the test CA the system store knows nothing of it; a self-signed one fails even with the CA.
    EXPECT_EQ(Fetch(secure->Url("/page"), WithTimeout(2), CallerValues()).result.statusText, SendFailed);
    HttpTestServer selfSigned(certs.selfSignedCertFile, certs.selfSignedKeyFile);
    ASSERT_TRUE(selfSigned.Start());
    const Call call = Fetch(selfSigned.Url("/echo"), WithTimeout(2), CallerValues(), certs.caFile);
    EXPECT_EQ(call.result.statusText, SendFailed);
    EXPECT_EQ(call.page, "");
    ExpectUntouched(call.result);
    // The handshake fails, so the server never records a request.
    EXPECT_TRUE(selfSigned.Requests().empty());
}

// Going from https to http is not followed: the 302 comes back with its Location, and the plain
// server sees nothing.
TEST_F(WebRequestTls, RedirectFromHttpsToHttpIsNotFollowed) {
    HttpTestServer plain;
    AddRoutes(plain.Routes());
    ASSERT_TRUE(plain.Start());
    const Call call = Fetch(secure->Url("/go?to=" + Encoded(plain.Url("/echo"))), WithTimeout(2), {}, certs.caFile);
    EXPECT_EQ(call.result.statusText, "302 Found");
    EXPECT_EQ(call.result.redirectLocation, plain.Url("/echo"));
    EXPECT_TRUE(plain.Requests().empty());
}

class WebRequestProxy : public WebRequestTest {
protected:
    // Skips before starting either server when the proxy cannot run. The proxy accepts only the
    // credentials "user" and "pass".
    void SetUp() override {
        if (!ForwardProxy::Available())
            GTEST_SKIP() << "tinyproxy is not installed";
        WebRequestTest::SetUp();
        proxy = std::make_unique<ForwardProxy>("user", "pass");
        ASSERT_TRUE(proxy->Running());
    }

    // Three seconds bounds every proxied request; the proxy's address and credentials come from
    // the fixture.
    WebRequestOptions ThroughProxy(const char* user, const char* password) const {
        WebRequestOptions options = WithTimeout(3);
        options.proxy = proxy->Address();
        options.proxyUser = user;
        options.proxyPassword = password;
        return options;
    }

    std::unique_ptr<ForwardProxy> proxy;
};

TEST_F(WebRequestProxy, PlainHttpWithGoodAndBadCredentials) {
    const Call good = Fetch(server.Url("/page"), ThroughProxy("user", "pass"));
    EXPECT_EQ(good.page, "<html>hello</html>");
    EXPECT_EQ(good.result.statusText, "200 OK");

    // tinyproxy answers missing credentials with 407 and wrong ones with 401; either is the response.
    struct Case {
        const char* user;
        const char* password;
        const char* statusText;
    };
    for (const Case& c :
         {Case{"user", "wrong", "401 Unauthorized"}, Case{"", "pass", "407 Proxy Authentication Required"},
          Case{"user", "", "407 Proxy Authentication Required"}}) {
        SCOPED_TRACE(std::string(c.user) + ":" + c.password);
        const Call refused = Fetch(server.Url("/page"), ThroughProxy(c.user, c.password));
        EXPECT_EQ(refused.result.statusText, c.statusText);
        EXPECT_NE(refused.page, "<html>hello</html>");
    }
    // Only the good request reached the origin server; the refused ones stopped at the proxy.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WebRequestProxy, HttpsThroughTheTunnel) {
    const TestCertificates& certs = TestCertificates::Get();
    if (!certs.valid)
        GTEST_SKIP() << "openssl could not make test certificates";
    HttpTestServer secure(certs.serverCertFile, certs.serverKeyFile);
    AddRoutes(secure.Routes());
    ASSERT_TRUE(secure.Start());

    // HTTPS through the proxy's tunnel; the proxy's tunnel reply must not show up in
    // responseHeaders.
    const Call good = Fetch(secure.Url("/page"), ThroughProxy("user", "pass"), {}, certs.caFile);
    EXPECT_EQ(good.page, "<html>hello</html>");
    EXPECT_EQ(good.result.statusText, "200 OK");
    EXPECT_EQ(good.result.responseHeaders.find("Connection established"), std::string::npos);

    // The proxy's refusal of the tunnel is handed back as the answer.
    const Call refused = Fetch(secure.Url("/page"), ThroughProxy("", ""), CallerValues(), certs.caFile);
    EXPECT_EQ(refused.result.statusText, "407 Proxy Authentication Required");
    EXPECT_EQ(refused.result.responseHeaders.rfind("HTTP/1.0 407 Proxy Authentication Required\r\n", 0), 0u)
        << refused.result.responseHeaders;
    EXPECT_EQ(refused.result.redirectLocation, "caller redirectLocation");
    // The single request is the good one; the refused tunnel never reached the server.
    EXPECT_EQ(secure.Requests().size(), 1u);
}

// The fixture's credentials are kept but the proxy address points at a closed port, so the call
// fails at connect, keeps the caller's values, and the origin server sees nothing.
TEST_F(WebRequestProxy, UnreachableProxyIsASendFailure) {
    WebRequestOptions options = ThroughProxy("user", "pass");
    options.proxy = "127.0.0.1:" + std::to_string(ClosedPort());
    const Call call = Fetch(server.Url("/page"), options, CallerValues());
    EXPECT_EQ(call.result.statusText, SendFailed);
    ExpectUntouched(call.result);
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
} // namespace tovalen::http
