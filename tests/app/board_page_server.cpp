#include "board_page_server.h"

#include <cstdlib>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovalen::testing {

BoardPageServer::BoardPageServer()
    : m_server(std::make_unique<httplib::Server>()) {
    m_server->set_tcp_nodelay(true);
    m_server->Get("/buzz", [this](const httplib::Request& request, httplib::Response& response) {
        const int boardId = request.has_param("b") ? std::atoi(request.get_param_value("b").c_str()) : -1;
        std::unique_lock lock(m_mutex);
        ++m_hits[boardId];
        const auto page = m_pages.find(boardId);
        if (page == m_pages.end()) {
            response.status = 404;
            return;
        }
        Page served = page->second;
        if (served.held)
            m_released.wait(lock, [&] { return m_releaseAll; });
        lock.unlock();
        if (served.delay.count() > 0)
            std::this_thread::sleep_for(served.delay);
        response.set_content(served.body, "text/html");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        m_port = 0;
        return;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

BoardPageServer::~BoardPageServer() {
    Release();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string BoardPageServer::Prefix() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/buzz?b=";
}

void BoardPageServer::SetPage(int boardId, std::string page, std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_pages[boardId] = Page{std::move(page), delay, false};
}

void BoardPageServer::Hold(int boardId) {
    std::lock_guard lock(m_mutex);
    m_pages[boardId].held = true;
}

void BoardPageServer::Release() {
    {
        std::lock_guard lock(m_mutex);
        m_releaseAll = true;
    }
    m_released.notify_all();
}

int BoardPageServer::Hits(int boardId) const {
    std::lock_guard lock(m_mutex);
    const auto hits = m_hits.find(boardId);
    return hits == m_hits.end() ? 0 : hits->second;
}

int ClosedPort() {
    // Bound to learn a free port, closed without ever listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace tovalen::testing
