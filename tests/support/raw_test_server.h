#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tovalen::testsupport {

class RawTestServer;

/// One accepted connection as a script sees it: the request that arrived, and raw bytes to answer with.
class RawConnection {
public:
    /// The request head and body as received (the body as far as its Content-Length says).
    const std::string& Request() const { return m_request; }
    /// Sends the bytes as they are; false when the peer is gone or the server is stopping.
    bool Send(std::string_view bytes);
    /// Waits, or returns early with false when the server is stopping.
    bool Pause(std::chrono::milliseconds duration);
    /// Ends the connection with a reset (RST) instead of an orderly close once the script returns; call it
    /// last.
    void Reset();

private:
    friend class RawTestServer;
    RawConnection(RawTestServer& server, int socket)
        : m_server(server)
        , m_socket(socket) {}
    RawTestServer& m_server;
    int m_socket;
    std::string m_request;
    bool m_reset = false;
};

/// A loopback server on 127.0.0.1 and a free port that answers every connection by running a script on it:
/// malformed or partial responses, stalls, drips and early closes. Each connection carries one request; the
/// server reads it, runs the script on its own thread and closes the connection. The destructor wakes every
/// paused script, closes all sockets and joins.
///
///     RawTestServer server([](RawConnection& c) {
///         c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345");
///         c.Pause(std::chrono::seconds(5)); // the rest never comes
///     });
class RawTestServer {
public:
    using Script = std::function<void(RawConnection&)>;

    explicit RawTestServer(Script script);
    ~RawTestServer();
    RawTestServer(const RawTestServer&) = delete;
    RawTestServer& operator=(const RawTestServer&) = delete;

    /// A script that sends `response` whole and closes the connection.
    static Script Reply(std::string response);

    bool Listening() const { return m_port > 0; }
    int Port() const { return m_port; }
    /// "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path = "/") const;
    /// The requests received so far, in order of arrival.
    std::vector<std::string> Requests() const;
    int ConnectionCount() const;

private:
    friend class RawConnection;
    void AcceptLoop();
    void Serve(int socket);
    bool WaitForStop(std::chrono::milliseconds duration);

    Script m_script;
    int m_listener = -1;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopSignal;
    std::vector<std::thread> m_connectionThreads;
    std::set<int> m_openSockets;
    std::vector<std::string> m_requests;
    int m_connections = 0;
};

} // namespace tovalen::testsupport
