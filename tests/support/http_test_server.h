#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

namespace tovalen::testsupport {

/// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string target; ///< path and query as sent
    httplib::Headers headers;
    std::string body;

    /// The first value of the header `name` (any letter case), or empty.
    std::string Header(const std::string& name) const;
    /// How many header lines named `name` (any letter case) arrived.
    std::size_t HeaderCount(const std::string& name) const;
};

/// An HTTP or HTTPS server on 127.0.0.1 and a free port, run by cpp-httplib on its own thread. Register
/// handlers on Routes() before Start(); every request is recorded before its answer goes out, so it is
/// visible as soon as the client has the answer. Stops in the destructor.
///
///     HttpTestServer server;
///     server.Routes().Get("/page", [](const httplib::Request&, httplib::Response& res) {
///         res.set_content("hello", "text/html");
///     });
///     ASSERT_TRUE(server.Start());
///     WebRequest(server.Url("/page"));
class HttpTestServer {
public:
    /// Plain HTTP.
    HttpTestServer();
    /// HTTPS with this certificate chain and key (PEM files).
    HttpTestServer(const std::string& certFile, const std::string& keyFile);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    httplib::Server& Routes() { return *m_server; }
    /// Binds 127.0.0.1 on a free port and serves; true once the server is running.
    bool Start();
    void Stop();

    int Port() const { return m_port; }
    /// "http://127.0.0.1:<port>" (or https) followed by `path`.
    std::string Url(std::string_view path = "/") const;
    /// "127.0.0.1:<port>".
    std::string HostPort() const;

    std::vector<RecordedRequest> Requests() const;
    /// The most recent request, or an empty record when there was none.
    RecordedRequest LastRequest() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_secure = false;
    int m_port = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
};

} // namespace tovalen::testsupport
