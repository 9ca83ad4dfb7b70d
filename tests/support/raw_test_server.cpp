/*
 * Runs a loopback TCP server that gives each accepted connection its own thread, reads one HTTP
 * request there, then hands the connection to the test's script. The accept loop and the readers
 * poll in 20 ms steps so they notice m_stopping. Every open socket is kept in m_openSockets so the
 * destructor can shut them down, and RawConnection's Send and Pause check the same stop state.
 * m_mutex guards the socket set, the thread list, the requests and the connection count.
 */
#include "support/raw_test_server.h"

#include <cstddef>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovalen::testsupport {
namespace {

// Caps the time spent reading one request; when it runs out, the script runs with whatever has
// arrived.
constexpr auto RequestReadLimit = std::chrono::seconds(5);

// Index just past the blank line ending the head, CRLF form first: "GET / HTTP/1.1\r\n\r\n" finds
// CRLF at 14 and gives 18; npos while the head is incomplete.
std::size_t HeadEnd(const std::string& data) {
    const std::size_t crlf = data.find("\r\n\r\n");
    if (crlf != std::string::npos)
        return crlf + 4;
    const std::size_t lf = data.find("\n\n");
    return lf == std::string::npos ? std::string::npos : lf + 2;
}

// Looks only at lines after a '\n', never the request line, and returns the first match; no header
// gives 0.
std::size_t ContentLength(std::string_view head) {
    std::size_t pos = 0;
    while ((pos = head.find('\n', pos)) != std::string_view::npos) {
        ++pos;
        constexpr std::string_view Name = "content-length:";
        // Stops once fewer bytes remain than the header name is long.
        if (head.size() - pos < Name.size())
            break;
        bool match = true;
        for (std::size_t i = 0; i < Name.size() && match; ++i)
            match = (head[pos + i] | 0x20) == Name[i];
        if (match)
            return static_cast<std::size_t>(
                std::strtoull(std::string(head.substr(pos + Name.size(), 20)).c_str(), nullptr, 10));
    }
    return 0;
}

} // namespace

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (m_server.m_stopping)
            return false;
        // MSG_NOSIGNAL turns writing to a closed peer into an error result instead of a SIGPIPE to
        // the test process.
        const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        // A partial send leaves the rest for the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool RawConnection::Pause(std::chrono::milliseconds duration) {
    // WaitForStop is true when the server stopped, so Pause is true only after the full duration.
    return !m_server.WaitForStop(duration);
}

void RawConnection::Reset() {
    // A zero linger time makes close() drop whatever is unsent and answer with RST.
    const linger abort{1, 0};
    // m_reset is set only when the option took, and Serve then skips its orderly shutdown.
    if (setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort) == 0)
        m_reset = true;
}

RawTestServer::RawTestServer(Script script)
    : m_script(std::move(script)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, and getsockname reads it back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 64) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(m_listener);
        // On failure m_port stays -1, so Listening() is false and no accept thread starts.
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

RawTestServer::~RawTestServer() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const int socket : m_openSockets)
            shutdown(socket, SHUT_RDWR); // wakes a script blocked in send
    }
    // Wakes scripts waiting in Pause.
    m_stopSignal.notify_all();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // No new connection threads start once the accept loop has ended.
    for (std::thread& thread : m_connectionThreads)
        thread.join();
    if (m_listener >= 0)
        close(m_listener);
}

RawTestServer::Script RawTestServer::Reply(std::string response) {
    // The response is moved into the script, and the result of Send is ignored.
    return [response = std::move(response)](RawConnection& connection) { connection.Send(response); };
}

std::string RawTestServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<std::string> RawTestServer::Requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

int RawTestServer::ConnectionCount() const {
    const std::lock_guard lock(m_mutex);
    return m_connections;
}

bool RawTestServer::WaitForStop(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_mutex);
    return m_stopSignal.wait_for(lock, duration, [this] { return m_stopping.load(); });
}

void RawTestServer::AcceptLoop() {
    while (!m_stopping) {
        pollfd listener{m_listener, POLLIN, 0};
        // The 20 ms timeout bounds how late the loop sees m_stopping.
        if (poll(&listener, 1, 20) <= 0)
            continue;
        const int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        const std::lock_guard lock(m_mutex);
        // Checked under the same lock the destructor holds when setting m_stopping, so no socket
        // gets a thread the destructor would fail to shut down or join.
        if (m_stopping) {
            close(socket);
            break;
        }
        ++m_connections;
        m_openSockets.insert(socket);
        m_connectionThreads.emplace_back([this, socket] { Serve(socket); });
    }
}

void RawTestServer::Serve(int socket) {
    RawConnection connection(*this, socket);
    std::string& request = connection.m_request;
    const auto deadline = std::chrono::steady_clock::now() + RequestReadLimit;
    // Stays npos until the head is complete, then holds head length plus Content-Length.
    std::size_t wanted = std::string::npos;
    while (!m_stopping && std::chrono::steady_clock::now() < deadline) {
        if (wanted == std::string::npos) {
            const std::size_t headEnd = HeadEnd(request);
            if (headEnd != std::string::npos)
                wanted = headEnd + ContentLength(std::string_view(request).substr(0, headEnd));
        }
        // A 40-byte head with Content-Length 10 gives 50, so reading stops once 50 bytes are in.
        if (wanted != std::string::npos && request.size() >= wanted)
            break;
        pollfd peer{socket, POLLIN, 0};
        if (poll(&peer, 1, 20) <= 0)
            continue;
        char buffer[16384];
        const ssize_t received = recv(socket, buffer, sizeof buffer, 0);
        // A closed peer or an error ends reading; the script still runs on the partial request.
        if (received <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    {
        const std::lock_guard lock(m_mutex);
        // Recorded even when incomplete or cut short by the deadline.
        m_requests.push_back(request);
    }
    if (!m_stopping)
        m_script(connection);
    {
        const std::lock_guard lock(m_mutex);
        // Removed before close, so the destructor never shuts down a descriptor number that may
        // already be reused.
        m_openSockets.erase(socket);
    }
    if (!connection.m_reset)
        shutdown(socket, SHUT_WR);
    close(socket);
}

} // namespace tovalen::testsupport
