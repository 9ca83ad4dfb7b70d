#include "support/http_test_server.h"

#include <chrono>

#if defined(__SANITIZE_THREAD__)
// Debian's cpp-httplib is not built with ThreadSanitizer, so the hand-over between its own worker threads is
// invisible to it and shows up as races inside the library alone (memory one worker allocated, another
// compared). Reports whose stacks pass through the library are dropped. Weak, so that a test program's own
// list takes precedence.
extern "C" __attribute__((weak)) const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
#endif

namespace tovalen::testsupport {

std::string RecordedRequest::Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::size_t RecordedRequest::HeaderCount(const std::string& name) const {
    return headers.count(name);
}

HttpTestServer::HttpTestServer()
    : m_server(std::make_unique<httplib::Server>()) {}

HttpTestServer::HttpTestServer(const std::string& certFile, const std::string& keyFile)
    : m_server(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str()))
    , m_secure(true) {}

HttpTestServer::~HttpTestServer() {
    Stop();
}

bool HttpTestServer::Start() {
    if (m_thread.joinable() || !m_server->is_valid())
        return false;
    m_server->set_tcp_nodelay(true); // keep-alive requests stall otherwise
    m_server->set_keep_alive_timeout(2);
    // Runs after the handler (the body has been read by then) and before the response is written.
    m_server->set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back({req.method, req.target, req.headers, req.body});
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // This version of the server has no way to wait for readiness but polling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_server->is_running();
}

void HttpTestServer::Stop() {
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string HttpTestServer::Url(std::string_view path) const {
    return std::string(m_secure ? "https://" : "http://") + HostPort() + std::string(path);
}

std::string HttpTestServer::HostPort() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::vector<RecordedRequest> HttpTestServer::Requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

RecordedRequest HttpTestServer::LastRequest() const {
    const std::lock_guard lock(m_mutex);
    return m_requests.empty() ? RecordedRequest() : m_requests.back();
}

} // namespace tovalen::testsupport
