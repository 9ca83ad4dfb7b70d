/*
 * Runs the loopback test server on an HttpTestServer with two routes. One mutex guards the page
 * and today maps, both hit counters and the release flag. The /buzz handler counts a request when
 * it arrives and copies its page under the lock. For a held board it then waits on the condition
 * variable, and it sleeps and answers only after unlocking, so other requests and the setters are
 * not blocked meanwhile. The destructor releases any held requests before it stops the server.
 */
#include "board_page_server.h"

#include <cstdlib>
#include <thread>

#include <httplib.h>

namespace tovalen::testsupport {

BoardPageServer::BoardPageServer() {
    m_server.Routes().Get("/buzz", [this](const httplib::Request& request, httplib::Response& response) {
        // A missing "b" counts as -1, and a non-numeric value makes atoi give 0; either one gets
        // 404 unless a page was set for it.
        const int boardId = request.has_param("b") ? std::atoi(request.get_param_value("b").c_str()) : -1;
        std::unique_lock lock(m_mutex);
        ++m_hits[boardId];
        const auto page = m_pages.find(boardId);
        if (page == m_pages.end()) {
            response.status = 404;
            return;
        }
        // A copy, so that the body and delay stay usable after unlocking even if SetPage replaces
        // the entry.
        Page served = page->second;
        if (served.held)
            m_released.wait(lock, [&] { return m_releaseAll; });
        lock.unlock();
        if (served.delay.count() > 0)
            std::this_thread::sleep_for(served.delay);
        response.set_content(served.body, "text/html");
    });
    m_server.Routes().Get("/api/board", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string tab = request.get_param_value("tab");
        std::lock_guard lock(m_mutex);
        ++m_todayHits[tab];
        const auto json = m_today.find(tab);
        if (json == m_today.end()) {
            response.status = 404;
            return;
        }
        response.set_content(json->second, "application/json");
    });
    if (m_server.Start())
        m_port = m_server.Port();
}

BoardPageServer::~BoardPageServer() {
    // Releasing first lets any handler waiting on a held board return before the server stops.
    Release();
    m_server.Stop();
}

std::string BoardPageServer::Prefix() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/buzz?b=";
}

void BoardPageServer::SetPage(int boardId, std::string page, std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_pages[boardId] = Page{std::move(page), delay, false};
}

void BoardPageServer::SetToday(const std::string& tab, std::string json) {
    std::lock_guard lock(m_mutex);
    m_today[tab] = std::move(json);
}

int BoardPageServer::TodayHits(const std::string& tab) const {
    std::lock_guard lock(m_mutex);
    const auto hits = m_todayHits.find(tab);
    return hits == m_todayHits.end() ? 0 : hits->second;
}

void BoardPageServer::Hold(int boardId) {
    std::lock_guard lock(m_mutex);
    // Creates an empty page when none was set, which is then served with 200 and no body; a later
    // SetPage replaces the entry and so clears the hold.
    m_pages[boardId].held = true;
}

void BoardPageServer::Release() {
    {
        std::lock_guard lock(m_mutex);
        m_releaseAll = true;
    }
    // The flag is set under the lock and the waiters are woken after it is unlocked.
    m_released.notify_all();
}

int BoardPageServer::Hits(int boardId) const {
    std::lock_guard lock(m_mutex);
    const auto hits = m_hits.find(boardId);
    return hits == m_hits.end() ? 0 : hits->second;
}

} // namespace tovalen::testsupport
