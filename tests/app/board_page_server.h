#pragma once
// A board page server on 127.0.0.1 for the window tests: answers /buzz?b=<BoardId> with the page set for
// that board, optionally after a delay or only once released.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "support/http_test_server.h"

namespace tovalen::testing {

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

    /// The page (GBK bytes) served for a board; boards without one get 404 with an empty body.
    void SetPage(int boardId, std::string page, std::chrono::milliseconds delay = {});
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
};

} // namespace tovalen::testing
