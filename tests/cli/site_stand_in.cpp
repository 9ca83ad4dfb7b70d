#include "site_stand_in.h"

#include <cstdlib>

#include "support/closed_port.h"
#include "support/temp_dir.h"

namespace tovalen::testsupport {

namespace {

// Every program these tests start, whichever way, keeps its history in a folder of the test process that
// goes with it, never in the user's own: XDG_DATA_HOME is set before any test runs. Tests that look at the
// history give each run a folder of their own.
struct TestDataHome {
    TestDataHome() {
        // A folder that cannot be made leaves a path that cannot be created either, never the user's.
        setenv("XDG_DATA_HOME", folder.Valid() ? folder.Path().c_str() : "/dev/null/tovalen-test", 1);
    }
    TempDir folder;
};
const TestDataHome testDataHome;

} // namespace

SiteStandIn::SiteStandIn() {
    m_server.Routes().Get("/buzz", [this](const httplib::Request& request, httplib::Response& response) {
        const int boardId = request.has_param("b") ? std::atoi(request.get_param_value("b").c_str()) : -1;
        std::lock_guard lock(m_mutex);
        if (const auto page = m_pages.find(boardId); page != m_pages.end())
            response.set_content(page->second, "text/html");
        else if (m_hasAnyPage)
            response.set_content(m_anyPage, "text/html");
        else
            response.status = 404;
    });
    m_server.Routes().Get("/api/board", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        const auto json = m_endpoints.find(request.get_param_value("tab"));
        if (request.get_param_value("platform") == "pc" && json != m_endpoints.end())
            response.set_content(json->second, "application/json");
        else
            response.status = 404;
    });
    m_running = m_server.Start();
}

void SiteStandIn::SetPage(int boardId, std::string page) {
    std::lock_guard lock(m_mutex);
    m_pages[boardId] = std::move(page);
}

void SiteStandIn::SetAnyPage(std::string page) {
    std::lock_guard lock(m_mutex);
    m_anyPage = std::move(page);
    m_hasAnyPage = true;
}

void SiteStandIn::SetEndpoint(const std::string& tab, std::string json) {
    std::lock_guard lock(m_mutex);
    m_endpoints[tab] = std::move(json);
}

std::string SiteStandIn::BoardUrlPrefix() const {
    return m_server.Url("/buzz?b=");
}

std::string SiteStandIn::ApiUrlPrefix() const {
    return m_server.Url("/api/board?platform=pc&tab=");
}

std::vector<std::string> SiteStandIn::Targets() const {
    std::vector<std::string> targets;
    for (const RecordedRequest& request : m_server.Requests())
        targets.push_back(request.target);
    return targets;
}

std::map<std::string, std::optional<std::string>> SiteEnvironment(const SiteStandIn& site) {
    return {{"TOVALEN_BOARD_URL", site.BoardUrlPrefix()}, {"TOVALEN_API_URL", site.ApiUrlPrefix()}};
}

CapturedRun RunTovalen(const std::vector<std::string>& arguments, CaptureOptions options) {
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(ClosedPort());
    auto& environment = options.environment;
    environment.try_emplace("DISPLAY", std::nullopt);
    environment.try_emplace("WAYLAND_DISPLAY", std::nullopt);
    environment.try_emplace("QT_QPA_PLATFORM", std::nullopt);
    environment.try_emplace("TOVALEN_PROXY_USER", std::nullopt);
    environment.try_emplace("TOVALEN_BOARD_URL", nowhere + "/buzz?b=");
    environment.try_emplace("TOVALEN_API_URL", nowhere + "/api/board?platform=pc&tab=");
    std::vector<std::string> argv{TOVALEN_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunCaptured(argv, options);
}

} // namespace tovalen::testsupport
