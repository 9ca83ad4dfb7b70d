// When WebRequest's time-out of N seconds really ends a request, for each way a request can stand still: the
// connection never completes, TLS never starts, the body never goes out, no answer comes, the body stops half
// way, and (with TOVALEN_BENCH_STALLED_HOST naming a host whose lookup never returns) the name never resolves.
// Each run is one request; the reported time is the end time in ms, with median and worst of 10 runs.
//
// timeouts.sh runs it with and without two busy loops beside it, and the name lookup case in a
// namespace whose name server never answers.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http/web_request.h"
#include "text/gbk_text.h"

namespace {

using namespace tovalen;

enum Stall { Connect, Tls, Send, Answer, Body, Resolve };

/// A loopback listener. Accepting, it answers every connection with `prefix` and then holds it open without a
/// further byte until destroyed; not accepting, connections queue in the kernel and nothing is read.
class StallServer {
public:
    StallServer(bool accepting, std::string prefix, int backlog = 64)
        : m_prefix(std::move(prefix)) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, backlog) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        if (accepting)
            m_thread = std::thread([this] { Serve(); });
    }

    ~StallServer() {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const int peer : m_peers)
            close(peer);
        if (m_listener >= 0)
            close(m_listener);
    }

    StallServer(const StallServer&) = delete;
    StallServer& operator=(const StallServer&) = delete;

    int Port() const { return m_port; }

    /// Fills the accept queue of a listener that never accepts, so that a further connection attempt is
    /// dropped by the kernel and never completes.
    bool FillBacklog() {
        for (int i = 0; i < 4; ++i) {
            const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(m_port));
            connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address);
            m_peers.push_back(peer);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let the handshakes settle
        return true;
    }

private:
    void Serve() {
        while (!m_stopping) {
            pollfd listener{m_listener, POLLIN, 0};
            if (poll(&listener, 1, 50) <= 0)
                continue;
            const int peer = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            m_peers.push_back(peer);
            if (!m_prefix.empty()) {
                // The request is read first (a GET head is small), so that the answer follows it.
                char buffer[4096];
                std::string request;
                while (request.find("\r\n\r\n") == std::string::npos) {
                    pollfd in{peer, POLLIN, 0};
                    if (poll(&in, 1, 1000) <= 0)
                        break;
                    const ssize_t received = recv(peer, buffer, sizeof buffer, 0);
                    if (received <= 0)
                        break;
                    request.append(buffer, static_cast<std::size_t>(received));
                }
                send(peer, m_prefix.data(), m_prefix.size(), MSG_NOSIGNAL);
            }
        }
    }

    std::string m_prefix;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    std::vector<int> m_peers; // touched by the serving thread until it is joined
};

// Arg: N. The time is the end time of each request.
void TimeoutEnd(benchmark::State& state, Stall stall) {
    const int seconds = static_cast<int>(state.range(0));
    std::string expected = text::Gbk("711 发送请求失败!");
    if (stall == Answer)
        expected = text::Gbk("712 服务器未响应!");
    else if (stall == Body)
        expected = text::Gbk("713 读取数据失败!");

    for (auto _ : state) {
        const bool accepting = stall == Tls || stall == Answer || stall == Body;
        StallServer server(accepting, stall == Body ? "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial" : "",
                           stall == Connect ? 0 : 64);
        if (server.Port() == 0) {
            state.SkipWithError("cannot listen on 127.0.0.1");
            break;
        }
        std::string url =
            (stall == Tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(server.Port()) + "/";
        http::WebRequestOptions options;
        options.timeoutSeconds = seconds;
        if (stall == Connect) {
            server.FillBacklog();
        } else if (stall == Send) {
            options.method = 1;
            options.postData.assign(16u << 20, 'z'); // far more than the loopback buffers hold
        } else if (stall == Resolve) {
            url = std::string("http://") + std::getenv("TOVALEN_BENCH_STALLED_HOST") + "/";
        }

        http::WebRequestResult result;
        const auto start = std::chrono::steady_clock::now();
        http::WebRequest(url, options, result);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        if (result.statusText != expected) {
            state.SkipWithError(("unexpected status " + result.statusText).c_str());
            break;
        }
    }
}

double Worst(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    const bool resolve = std::getenv("TOVALEN_BENCH_STALLED_HOST") != nullptr;
    const std::pair<const char*, Stall> stalls[] = {{"connect", Connect}, {"tls", Tls},   {"send", Send},
                                                    {"answer", Answer},   {"body", Body}, {"resolve", Resolve}};
    for (const auto& [name, stall] : stalls) {
        if ((stall == Resolve) != resolve)
            continue;
        benchmark::RegisterBenchmark((std::string("TimeoutEnd/") + name).c_str(), TimeoutEnd, stall)
            ->ArgName("N")
            ->Arg(1)
            ->Arg(2)
            ->Arg(5)
            ->Iterations(1)
            ->Repetitions(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("worst", Worst)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
