// A request ends as soon as its stop is requested, whatever it is waiting on, and reports the 711 text with an
// empty page; one whose stop was requested before it began connects nowhere. The bounds are margins (a second
// after the stop, where a broken stop would take the ten-second time-out), not measurements.

#include "http/web_request.h"

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http/failure_texts.h"
#include "support/raw_test_server.h"

namespace tovalen::http {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::RawConnection;
using testsupport::RawTestServer;

// What the in/out values hold before the call, to show that a stopped request leaves them alone.
const std::string CallerCookies = "caller=1";
const std::string CallerHeaders = "caller responseHeaders";
const std::string CallerBody = "caller responseBody";

constexpr int TimeoutSeconds = 10;

struct StoppedCall {
    std::string page;
    WebRequestOptions options;
    WebRequestResult result;
    /// From the stop request to the call's return; negative when the call returned before the stop.
    std::chrono::milliseconds afterStop{};
};

WebRequestOptions CallerOptions(std::stop_token stop) {
    WebRequestOptions options;
    options.timeoutSeconds = TimeoutSeconds;
    options.cookies = CallerCookies;
    options.stop = std::move(stop);
    return options;
}

WebRequestResult CallerResult() {
    WebRequestResult result;
    result.responseHeaders = CallerHeaders;
    result.responseBody = CallerBody;
    return result;
}

/// Fetches `url` on this thread while another thread requests the stop after `delay`.
StoppedCall FetchStoppedAfter(const std::string& url, std::chrono::milliseconds delay) {
    std::stop_source source;
    StoppedCall call{{}, CallerOptions(source.get_token()), CallerResult(), {}};
    Clock::time_point stopAt;
    std::thread stopper([&source, &stopAt, delay] {
        std::this_thread::sleep_for(delay);
        stopAt = Clock::now();
        source.request_stop();
    });
    call.page = WebRequest(url, call.options, call.result);
    const Clock::time_point returned = Clock::now();
    stopper.join();
    call.afterStop = std::chrono::duration_cast<std::chrono::milliseconds>(returned - stopAt);
    return call;
}

void ExpectStopped(const StoppedCall& call) {
    EXPECT_EQ(call.result.statusText, SendFailed);
    EXPECT_EQ(call.page, "");
    EXPECT_EQ(call.result.responseHeaders, CallerHeaders);
    EXPECT_EQ(call.result.responseBody, CallerBody);
    EXPECT_EQ(call.result.newCookies, "");
    EXPECT_EQ(call.result.redirectLocation, "");
    EXPECT_EQ(call.options.cookies, CallerCookies) << "no cookies merged";
}

/// A port on 127.0.0.1 whose queue of connections waiting to be accepted is full: the kernel drops every new
/// connection attempt, so a client stays in the middle of connecting.
class FullListener {
public:
    FullListener() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        // A backlog of 0 holds one connection; this one fills it and is never accepted.
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_filler >= 0 && ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~FullListener() {
        for (const int socket : {m_filler, m_listener})
            if (socket >= 0)
                ::close(socket);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
};

std::string Head(const std::string& lines) {
    return "HTTP/1.1 200 OK\r\nConnection: close\r\n" + lines + "\r\n";
}

TEST(WebRequestStop, EndsAtOnceWhateverTheRequestWaitsOn) {
    const auto stall = [](std::string before) {
        return [before = std::move(before)](RawConnection& connection) {
            connection.Send(before);
            connection.Pause(20s);
        };
    };
    RawTestServer silent(stall(""));
    RawTestServer halfHeaders(stall("HTTP/1.1 200 OK\r\nX-A:"));
    RawTestServer halfBody(stall(Head("Set-Cookie: s=1\r\nContent-Length: 100\r\n") + "partial"));
    RawTestServer redirectToSilent(RawTestServer::Reply("HTTP/1.1 302 Found\r\nLocation: " + silent.Url("/later") +
                                                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    FullListener full;
    ASSERT_NE(full.Port(), 0);
    struct Case {
        const char* name;
        std::string url;
    };
    const Case cases[] = {
        {"connecting", "http://127.0.0.1:" + std::to_string(full.Port()) + "/"},
        {"TLS handshake", "https" + silent.Url("/").substr(4)},
        {"server that never answers", silent.Url("/")},
        {"inside the headers", halfHeaders.Url("/")},
        // Without the stop this would be the 713 text with the part that arrived as the page.
        {"inside the body", halfBody.Url("/")},
        // Without the stop a later hop that gets no answer reports 712.
        {"redirect's target never answers", redirectToSilent.Url("/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoppedCall call = FetchStoppedAfter(c.url, 300ms);
        ExpectStopped(call);
        EXPECT_GE(call.afterStop, 0ms) << "ended by itself before the stop";
        EXPECT_LT(call.afterStop, 1s);
    }
}

TEST(WebRequestStop, NoRedirectIsFollowedAfterTheStop) {
    RawTestServer target(RawTestServer::Reply(Head("Content-Length: 6\r\n") + "target"));
    std::stop_source source;
    // The stop is requested before the redirect goes out, so however the two race, its target is never asked.
    RawTestServer redirect([&source, &target](RawConnection& connection) {
        source.request_stop();
        connection.Send("HTTP/1.1 302 Found\r\nLocation: " + target.Url("/") +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    StoppedCall call{{}, CallerOptions(source.get_token()), CallerResult(), {}};
    call.page = WebRequest(redirect.Url("/"), call.options, call.result);
    ExpectStopped(call);
    EXPECT_EQ(redirect.ConnectionCount(), 1);
    EXPECT_EQ(target.ConnectionCount(), 0);
}

TEST(WebRequestStop, AlreadyStoppedConnectsNowhere) {
    RawTestServer server(RawTestServer::Reply(Head("Content-Length: 2\r\n") + "ok"));

    // A token that can stop but was not asked to changes nothing.
    std::stop_source source;
    StoppedCall running{{}, CallerOptions(source.get_token()), CallerResult(), {}};
    EXPECT_EQ(WebRequest(server.Url("/"), running.options, running.result), "ok");
    EXPECT_EQ(running.result.statusText, "200 OK");
    ASSERT_EQ(server.ConnectionCount(), 1);

    source.request_stop();
    StoppedCall stopped{{}, CallerOptions(source.get_token()), CallerResult(), {}};
    stopped.page = WebRequest(server.Url("/"), stopped.options, stopped.result);
    ExpectStopped(stopped);
    EXPECT_EQ(server.ConnectionCount(), 1) << "no second connection";
}

} // namespace
} // namespace tovalen::http
