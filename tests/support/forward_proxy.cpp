/*
 * Starts tinyproxy, taken from a fixed list of paths, as a child process on 127.0.0.1. It writes a
 * generated configuration into a temporary folder and picks the port by binding port 0. The
 * constructor waits up to five seconds for the port to accept TCP connections; only then does
 * Running report true. If the program, the folder, the port or the configuration file is missing,
 * no process is started.
 */
#include "support/forward_proxy.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovalen::testsupport {
namespace {

// Only these two paths are tried; PATH is not searched.
constexpr const char* Locations[] = {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"};

std::string Program() {
    for (const char* path : Locations)
        if (access(path, X_OK) == 0)
            return path;
    return std::string();
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

/// A port that was free a moment ago (tinyproxy needs a number in its configuration).
int FreePort() {
    // Binding port 0 lets the kernel choose a free port, which getsockname reads back. The socket
    // is closed without listening, so another process could take the port before tinyproxy binds
    // it. The result is -1 when any step fails.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return -1;
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

// A successful connect means something is listening on the port.
bool Accepts(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return false;
    const sockaddr_in address = Loopback(port);
    const bool connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

} // namespace

bool ForwardProxy::Available() {
    return !Program().empty();
}

ForwardProxy::ForwardProxy(const std::string& user, const std::string& password) {
    const std::string program = Program();
    // On an early return, m_process stays null and m_running stays false. Address still builds its
    // string from whatever m_port holds, -1 included.
    m_port = FreePort();
    if (program.empty() || !m_dir.Valid() || m_port <= 0)
        return;
    // No ConnectPort line: CONNECT is then allowed to every port, the test servers' included.
    const std::string config = "Port " + std::to_string(m_port) +
                               "\n"
                               "Listen 127.0.0.1\n"
                               "Timeout 10\n"
                               "MaxClients 50\n"
                               "DisableViaHeader Yes\n"
                               "LogLevel Critical\n"
                               "BasicAuth " +
                               user + " " + password + "\n";
    // If the configuration cannot be written, no process is started.
    if (!m_dir.Write("tinyproxy.conf", config))
        return;
    m_process =
        std::make_unique<ChildProcess>(std::vector<std::string>{program, "-d", "-c", m_dir.File("tinyproxy.conf")});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The wait ends early if the process exits, for instance on a rejected configuration, leaving
    // m_running false.
    while (m_process->Running() && std::chrono::steady_clock::now() < deadline) {
        if (Accepts(m_port)) {
            m_running = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ForwardProxy::~ForwardProxy() {
    // Stop is a no-op on a child that has already ended, so the ChildProcess destructor that runs
    // after it does no further harm.
    if (m_process)
        m_process->Stop();
}

std::string ForwardProxy::Address() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

} // namespace tovalen::testsupport
