#pragma once
// A board page server on 127.0.0.1 for the window tests: answers /buzz?b=<BoardId> with the page set for
// that board, optionally after a delay or only once released, and today's endpoint /api/board?tab=<tab>
// with the JSON set for that tab.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "boards/fetch_board.h"
#include "support/http_test_server.h"

namespace tovalen::testsupport {

/// The board pages at `boardUrlPrefix` (".../buzz?b=") and today's endpoint on the same server, so that no
/// refresh of a test leaves the loopback address.
inline boards::SiteAddresses SiteAt(const std::string& boardUrlPrefix) {
    boards::SiteAddresses site;
    site.boardUrlPrefix = boardUrlPrefix;
    site.todayApiPrefix = boardUrlPrefix.substr(0, boardUrlPrefix.rfind("/buzz?b=")) + "/api/board?platform=pc&tab=";
    return site;
}

class BoardPageServer {
public:
    /// Starts listening on a free port of 127.0.0.1; Port() is 0 when that failed.
    BoardPageServer();
    /// Releases held requests and stops.
    ~BoardPageServer();
    BoardPageServer(const BoardPageServer&) = delete;
    BoardPageServer& operator=(const BoardPageServer&) = delete;

    int Port() const { return m_port; }
    /// "http://127.0.0.1:<port>/buzz?b=", the board address prefix pointing here.
    std::string Prefix() const;

    /// SiteAt(Prefix()): the board pages and today's endpoint of this server.
    boards::SiteAddresses Site() const { return SiteAt(Prefix()); }

    /// The page (GBK bytes) served for a board; boards without one get 404 with an empty body.
    void SetPage(int boardId, std::string page, std::chrono::milliseconds delay = {});
    /// The JSON (UTF-8) that today's endpoint serves for a tab; tabs without one get 404.
    void SetToday(const std::string& tab, std::string json);
    /// How many requests for the tab reached today's endpoint.
    int TodayHits(const std::string& tab) const;
    /// Requests for the board wait until Release() (or the end of the server) before they are answered.
    void Hold(int boardId);
    void Release();
    /// How many requests for the board have arrived (counted when they arrive, before any delay).
    int Hits(int boardId) const;

private:
    struct Page {
        std::string body;
        std::chrono::milliseconds delay{};
        bool held = false;
    };

    testsupport::HttpTestServer m_server;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releaseAll = false;
    std::map<int, Page> m_pages;
    std::map<int, int> m_hits;
    std::map<std::string, std::string> m_today;
    std::map<std::string, int> m_todayHits;
};

} // namespace tovalen::testsupport
