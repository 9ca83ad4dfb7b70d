#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "boards/site_addresses.h"
#include "support/http_test_server.h"

namespace tovalen::testsupport {

/// The addresses of a site whose board pages are at `boardUrlPrefix` (".../buzz?b=") and whose today's
/// endpoint is on the same server, so that no fetch of a test leaves that server.
boards::SiteAddresses SiteAt(const std::string& boardUrlPrefix);

/// The ranking site on 127.0.0.1, old and new, for every test that fetches boards: the old site's board pages
/// at /buzz?b=<BoardId> and today's endpoint at /api/board?platform=pc&tab=<tab>[&tag=<filter JSON>], over
/// plain HTTP. Set what it serves, point the program at Site() (or BoardUrlPrefix()/ApiUrlPrefix()), then
/// read what was asked for. Anything not set answers 404 with an empty body. Every setter may be called
/// while requests run.
///
///     RankingSite site;
///     site.SetPage(1, BoardPage(rows));                           // the real-time board's old page
///     site.SetEndpoint("movie", FixturePage("today-movie.json")); // today's film list, for board 26 and others
///     options.site = site.Site();                                 // boards::FetchOptions
class RankingSite {
public:
    /// Starts serving on a free port of 127.0.0.1; Running() says whether that worked.
    RankingSite();
    /// Answers the held requests (see Hold) and stops.
    ~RankingSite();
    RankingSite(const RankingSite&) = delete;
    RankingSite& operator=(const RankingSite&) = delete;

    bool Running() const { return m_running; }
    /// The port listened on; 0 when the site could not start.
    int Port() const { return m_running ? m_server.Port() : 0; }
    std::string BoardUrlPrefix() const; ///< "http://127.0.0.1:<port>/buzz?b="
    std::string ApiUrlPrefix() const;   ///< "http://127.0.0.1:<port>/api/board?platform=pc&tab="
    /// Both addresses, as the program takes them.
    boards::SiteAddresses Site() const;

    /// The page (bytes as sent, GBK for the old site) for one BoardId, sent `delay` after it is asked for.
    void SetPage(int boardId, std::string page, std::chrono::milliseconds delay = {});
    /// The same page for every BoardId that has none of its own.
    void SetAnyPage(std::string page);
    /// Requests for the board wait until Release() (or the end of the site), then get what is set by then.
    void Hold(int boardId);
    /// Lets every held request go on; boards are no longer held.
    void Release();
    /// How many requests for the board have arrived (counted on arrival, before any hold or delay).
    int Hits(int boardId) const;

    /// The JSON (UTF-8) that the endpoint serves for a tab, whatever filter (`tag`) a request names, unless
    /// an answer is set for that filter.
    void SetEndpoint(const std::string& tab, std::string json);
    /// The JSON served for a tab filtered by `tagJson`, the `tag` value as it reads once percent-decoded
    /// (such as {"category":"爱情"}); it must match the request's exactly.
    void SetEndpoint(const std::string& tab, const std::string& tagJson, std::string json);
    /// How many requests for the tab reached the endpoint, with any filter or none.
    int EndpointHits(const std::string& tab) const;

    /// The targets (path and query, as sent) of every request so far, in the order they arrived.
    std::vector<std::string> Targets() const;

private:
    struct Page {
        std::string body;
        std::chrono::milliseconds delay{};
    };
    /// A tab and the filter a request names; the filter is empty for the tab's own list.
    using EndpointKey = std::pair<std::string, std::string>;

    void AnswerBoard(int boardId, httplib::Response& response);
    void AnswerEndpoint(const httplib::Request& request, httplib::Response& response);

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<int, Page> m_pages;
    std::optional<std::string> m_anyPage;
    std::set<int> m_held;
    std::map<int, int> m_hits;
    std::map<EndpointKey, std::string> m_endpoints;
    std::map<std::string, int> m_endpointHits;
    std::vector<std::string> m_targets;
    HttpTestServer m_server; // last of the members its handlers use; stopped before they go
    bool m_running = false;
};

} // namespace tovalen::testsupport
