/*
 * Serves pages and endpoint JSON set by a test from an HTTP test server on loopback, and records
 * what each request asked for. A pre-routing handler logs every target, then /buzz goes to
 * AnswerBoard and /api/board to AnswerEndpoint, both on the server's threads. Setters on the
 * test's thread and the handlers share every map under one mutex. A held board blocks its handler
 * on m_released until Release, which the destructor calls before stopping the server.
 */
#include "support/ranking_site.h"

#include <cstdlib>
#include <thread>

namespace tovalen::testsupport {

namespace {

constexpr std::string_view BoardPath = "/buzz?b=";
constexpr std::string_view ApiPath = "/api/board?platform=pc&tab=";

} // namespace

boards::SiteAddresses SiteAt(const std::string& boardUrlPrefix) {
    boards::SiteAddresses site;
    site.boardUrlPrefix = boardUrlPrefix;
    site.todayApiPrefix = boardUrlPrefix.substr(0, boardUrlPrefix.rfind(BoardPath)) + std::string(ApiPath);
    return site;
}

RankingSite::RankingSite() {
    // Recorded before routing, so that a held request is seen as soon as it arrives.
    m_server.Routes().set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        const std::lock_guard lock(m_mutex);
        m_targets.push_back(request.target);
        // Unhandled lets normal routing go on, so recording never answers a request itself.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server.Routes().Get("/buzz", [this](const httplib::Request& request, httplib::Response& response) {
        // A request without b counts as board -1; a non-numeric b reads as 0 through atoi.
        AnswerBoard(request.has_param("b") ? std::atoi(request.get_param_value("b").c_str()) : -1, response);
    });
    m_server.Routes().Get("/api/board", [this](const httplib::Request& request, httplib::Response& response) {
        AnswerEndpoint(request, response);
    });
    // When Start fails, Running() is false and Port() reports 0.
    m_running = m_server.Start();
}

RankingSite::~RankingSite() {
    // The server waits for its handlers as it stops, and a held one waits for this.
    Release();
    m_server.Stop();
}

std::string RankingSite::BoardUrlPrefix() const {
    return m_server.Url(BoardPath);
}

std::string RankingSite::ApiUrlPrefix() const {
    return m_server.Url(ApiPath);
}

boards::SiteAddresses RankingSite::Site() const {
    return boards::SiteAddresses{BoardUrlPrefix(), ApiUrlPrefix()};
}

void RankingSite::SetPage(int boardId, std::string page, std::chrono::milliseconds delay) {
    const std::lock_guard lock(m_mutex);
    // Replaces any earlier page for this board, and takes precedence over SetAnyPage.
    m_pages[boardId] = Page{std::move(page), delay};
}

void RankingSite::SetAnyPage(std::string page) {
    const std::lock_guard lock(m_mutex);
    m_anyPage = std::move(page);
}

void RankingSite::Hold(int boardId) {
    const std::lock_guard lock(m_mutex);
    m_held.insert(boardId);
}

void RankingSite::Release() {
    {
        const std::lock_guard lock(m_mutex);
        // Clears every hold at once, so a board must be held again to block later requests.
        m_held.clear();
    }
    // Waiting handlers re-check m_held on waking, so a board held again before they run stays
    // blocked.
    m_released.notify_all();
}

int RankingSite::Hits(int boardId) const {
    const std::lock_guard lock(m_mutex);
    const auto hits = m_hits.find(boardId);
    return hits == m_hits.end() ? 0 : hits->second;
}

void RankingSite::SetEndpoint(const std::string& tab, std::string json) {
    SetEndpoint(tab, std::string(), std::move(json));
}

void RankingSite::SetEndpoint(const std::string& tab, const std::string& tagJson, std::string json) {
    const std::lock_guard lock(m_mutex);
    m_endpoints[EndpointKey(tab, tagJson)] = std::move(json);
}

int RankingSite::EndpointHits(const std::string& tab) const {
    const std::lock_guard lock(m_mutex);
    const auto hits = m_endpointHits.find(tab);
    return hits == m_endpointHits.end() ? 0 : hits->second;
}

std::vector<std::string> RankingSite::Targets() const {
    const std::lock_guard lock(m_mutex);
    return m_targets;
}

void RankingSite::AnswerBoard(int boardId, httplib::Response& response) {
    std::unique_lock lock(m_mutex);
    // Counted before the wait, so Hits includes requests still held.
    ++m_hits[boardId];
    // The wait gives up the mutex, so setters and other requests go on; the page is looked up only
    // afterwards, so one set during the hold is the one sent.
    m_released.wait(lock, [&] { return !m_held.contains(boardId); });
    // A board's own page comes first, then the shared page with no delay, otherwise 404.
    Page page;
    if (const auto own = m_pages.find(boardId); own != m_pages.end())
        page = own->second;
    else if (m_anyPage)
        page.body = *m_anyPage;
    else {
        response.status = 404;
        return;
    }
    // Unlocked before sleeping, so one slow page does not delay other requests.
    lock.unlock();
    if (page.delay.count() > 0)
        std::this_thread::sleep_for(page.delay);
    response.set_content(page.body, "text/html");
}

void RankingSite::AnswerEndpoint(const httplib::Request& request, httplib::Response& response) {
    const std::string tab = request.get_param_value("tab");
    const std::string tag = request.get_param_value("tag");
    const std::lock_guard lock(m_mutex);
    // Counted by tab before the platform check, so requests that get 404 are counted too.
    ++m_endpointHits[tab];
    // A filter without an answer of its own gets the tab's list, as a site that ignored it would send.
    auto json = m_endpoints.find(EndpointKey(tab, tag));
    // A request without tag reads an empty value and so matches the tab's own entry on the first
    // lookup.
    if (json == m_endpoints.end())
        json = m_endpoints.find(EndpointKey(tab, std::string()));
    // Any platform but "pc" answers 404 even when JSON is set.
    if (request.get_param_value("platform") != "pc" || json == m_endpoints.end()) {
        response.status = 404;
        return;
    }
    response.set_content(json->second, "application/json");
}

} // namespace tovalen::testsupport
