// WebRequest of a page from a loopback server (a new connection per call, as every request makes one), the
// response header processing, and the GBK <-> UTF-16 conversions that every request runs.
//
// With TOVALEN_BENCH_URL set, "WebRequest/url" fetches that address instead: http_side_by_side.sh points it at
// the same server that curl and Python fetch from.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http/code_page.h"
#include "http/response_headers.h"
#include "http/web_request.h"
#include "text/gbk_text.h"

namespace {

using namespace tovalen;

/// A loopback server that answers every connection with the same response and closes it, keeping nothing.
/// One connection at a time, on one thread: the benchmark's requests come one after another.
class PageServer {
public:
    explicit PageServer(std::string response)
        : m_response(std::move(response)) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 64) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~PageServer() {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            close(m_listener);
    }

    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    bool listening() const { return m_port > 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/page"; }

private:
    void serve() {
        while (!m_stopping) {
            pollfd listener{m_listener, POLLIN, 0};
            if (poll(&listener, 1, 50) <= 0)
                continue;
            const int peer = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            answer(peer);
            close(peer);
        }
    }

    void answer(int peer) const {
        // The request head of a GET ends with an empty line; nothing else is read.
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd in{peer, POLLIN, 0};
            if (poll(&in, 1, 1000) <= 0)
                return;
            const ssize_t received = recv(peer, buffer, sizeof buffer, 0);
            if (received <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(received));
        }
        std::string_view rest = m_response;
        while (!rest.empty()) {
            const ssize_t sent = send(peer, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            rest.remove_prefix(static_cast<std::size_t>(sent));
        }
        shutdown(peer, SHUT_WR);
    }

    std::string m_response;
    int m_listener = -1;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

/// A board-like GBK page of `size` bytes that declares gb2312, as the real pages do.
std::string Page(std::size_t size) {
    std::string page = "<html><head><meta http-equiv=\"content-type\" content=\"text/html;charset=gb2312\">"
                       "<title>" +
                       text::Gbk("实时热点") + "</title></head><body><table>\n";
    const std::string row = "<tr><td class=\"first\"><span class=\"num-top\">1</span></td><td class=\"keyword\">"
                            "<a class=\"list-title\" href=\"./detail?b=1\">" +
                            text::Gbk("中国女排零封美国") +
                            "</a></td><td class=\"last\"><span class=\"icon-rise\">654321</span></td></tr>\n";
    while (page.size() + row.size() < size)
        page += row;
    page.append(size - page.size(), ' ');
    return page;
}

std::string Response(const std::string& page) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
           "\r\nConnection: close\r\n\r\n" + page;
}

void FetchLoop(benchmark::State& state, const std::string& url) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        http::WebRequestOptions options;
        http::WebRequestResult result;
        const std::string page = http::WebRequest(url, options, result);
        if (result.statusText != "200 OK") {
            state.SkipWithError(("request failed: " + result.statusText).c_str());
            break;
        }
        bytes += page.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Arg: page size in bytes. 1 KB shows the fixed cost of a request, 100 KB a board page.
void WebRequestLoopback(benchmark::State& state) {
    const PageServer server(Response(Page(static_cast<std::size_t>(state.range(0)))));
    if (!server.listening()) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    FetchLoop(state, server.url());
}
BENCHMARK(WebRequestLoopback)->Arg(1 << 10)->Arg(100 << 10)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A header block as a large site sends it with a page.
std::string TypicalHeaderBlock() {
    return "HTTP/1.1 200 OK\r\n"
           "Date: Tue, 04 Jun 2013 08:12:31 GMT\r\n"
           "Server: BWS/1.0\r\n"
           "Content-Type: text/html;charset=gb2312\r\n"
           "Content-Length: 102400\r\n"
           "Cache-Control: private\r\n"
           "Expires: Tue, 04 Jun 2013 08:12:31 GMT\r\n"
           "Set-Cookie: BDSVRTM=0; path=/\r\n"
           "Set-Cookie: UID=6F2C0D8A33E1B4F7C2A1D0E9F8B7A6C5:FG=1; expires=Wed, 04-Jun-14 08:12:31 GMT; "
           "path=/; domain=.example.com\r\n"
           "P3P: CP=\" OTI DSP COR IVA OUR IND COM \"\r\n"
           "Vary: Accept-Encoding\r\n"
           "Connection: Keep-Alive\r\n"
           "\r\n";
}

std::string ManyCookiesBlock(int count) {
    std::string block = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n";
    for (int i = 0; i < count; ++i)
        block += "Set-Cookie: name" + std::to_string(i) + "=value" + std::to_string(i) +
                 "; expires=Wed, 04-Jun-14 08:12:31 GMT; path=/\r\n";
    return block + "\r\n";
}

/// The caller's cookies, `count` of them, half with names that the response sets again.
std::string CallerCookies(int count) {
    std::string cookies;
    for (int i = 0; i < count; ++i)
        cookies += (i ? "; " : "") + std::string(i % 2 ? "name" : "mine") + std::to_string(i) + "=old";
    return cookies;
}

// As WebRequest calls it: the block in UTF-16 with its terminating zero unit; cookies omitted (a refresh
// passes none), or passed and merged.
void HeaderProcessing(benchmark::State& state, const std::string& block, std::optional<std::string> cookies) {
    const std::u16string units = http::ToUtf16(block);
    for (auto _ : state) {
        std::string responseHeaders, statusText, newCookies, redirectLocation;
        std::optional<std::string> passed = cookies;
        http::ProcessResponseHeaders(units, responseHeaders, statusText, newCookies, redirectLocation, passed);
        benchmark::DoNotOptimize(newCookies.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}
BENCHMARK_CAPTURE(HeaderProcessing, typical, TypicalHeaderBlock(), std::nullopt);
BENCHMARK_CAPTURE(HeaderProcessing, typical_merged, TypicalHeaderBlock(), CallerCookies(10));
BENCHMARK_CAPTURE(HeaderProcessing, cookies50, ManyCookiesBlock(50), std::nullopt);
BENCHMARK_CAPTURE(HeaderProcessing, cookies50_merged, ManyCookiesBlock(50), CallerCookies(50));

// 1 MB of GBK text, Chinese and ASCII mixed as on a board page.
const std::string& MixedText() {
    static const std::string text = [] {
        const std::string line = text::Gbk("<td>中国女排零封美国 今日热点 654321</td>\n");
        std::string mixed;
        while (mixed.size() + line.size() <= (1u << 20))
            mixed += line;
        return mixed;
    }();
    return text;
}

void ToUtf16PerMb(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(http::ToUtf16(MixedText()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MixedText().size()));
}
BENCHMARK(ToUtf16PerMb)->Unit(benchmark::kMicrosecond);

void FromUtf16PerMb(benchmark::State& state) {
    const std::u16string units = http::ToUtf16(MixedText(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(http::FromUtf16(units));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MixedText().size()));
}
BENCHMARK(FromUtf16PerMb)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (const char* url = std::getenv("TOVALEN_BENCH_URL"); url && *url) {
        static const std::string target = url;
        benchmark::RegisterBenchmark("WebRequest/url", [](benchmark::State& state) { FetchLoop(state, target); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
