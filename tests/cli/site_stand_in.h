#pragma once
// A loopback stand-in for the ranking site, old and new, and a way to run the shipped program against it.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/captured_run.h"
#include "support/http_test_server.h"

namespace tovalen::testsupport {

/// Serves board pages at /buzz?b=<BoardId> and today's board endpoint at /api/board?platform=pc&tab=<tab>
/// over plain HTTP on 127.0.0.1; anything not set answers 404 with an empty body.
class SiteStandIn {
public:
    SiteStandIn();
    SiteStandIn(const SiteStandIn&) = delete;
    SiteStandIn& operator=(const SiteStandIn&) = delete;

    bool Running() const { return m_running; }
    /// A board page (bytes as sent, GBK for the old site) for one BoardId.
    void SetPage(int boardId, std::string page);
    /// The same page for every BoardId that has none of its own.
    void SetAnyPage(std::string page);
    /// The endpoint's JSON for one tab.
    void SetEndpoint(const std::string& tab, std::string json);

    std::string BoardUrlPrefix() const; ///< "http://127.0.0.1:<port>/buzz?b="
    std::string ApiUrlPrefix() const;   ///< "http://127.0.0.1:<port>/api/board?platform=pc&tab="
    /// The targets (path and query) requested so far, in order.
    std::vector<std::string> Targets() const;

private:
    HttpTestServer m_server;
    bool m_running = false;
    mutable std::mutex m_mutex;
    std::map<int, std::string> m_pages;
    std::string m_anyPage;
    bool m_hasAnyPage = false;
    std::map<std::string, std::string> m_endpoints;
};

/// The environment changes that point the program at `site` (TOVALEN_BOARD_URL and TOVALEN_API_URL).
std::map<std::string, std::optional<std::string>> SiteEnvironment(const SiteStandIn& site);

// The test process, and so every program it starts, has XDG_DATA_HOME set to a temporary folder of its
// own: no run records into the user's history.

/// Runs the shipped program with `arguments`, without a display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
/// are removed unless `options` sets them. Unless `options` names them, both site addresses point at a
/// closed loopback port, so no run can reach the internet.
CapturedRun RunTovalen(const std::vector<std::string>& arguments, CaptureOptions options = {});

} // namespace tovalen::testsupport
