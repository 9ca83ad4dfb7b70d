#pragma once
// One HTTP or HTTPS request with the program's default request headers, returning the page as GBK text.

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>

namespace tovalen::http {

/// The optional inputs of a request, each at its default when left alone. `cookies` is in/out: left as
/// std::nullopt it counts as omitted (no cookie engine, no merge); an empty text counts as passed.
struct WebRequestOptions {
    int method = 0;       ///< 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT; else GET
    std::string postData; ///< request body, its GBK bytes
    std::optional<std::string> cookies; ///< cookie text to send; written when cookies are merged
    std::string extraHeaders;           ///< caller's header lines separated by CR LF
    bool noRedirect = false;
    std::string userName;
    std::string password;
    std::string proxy; ///< host:port; empty means no proxy (the environment's proxies are never used)
    std::string proxyUser;
    std::string proxyPassword;
    /// 0 or less means 30 seconds. It bounds connecting and every wait for the server to move (a byte either
    /// way, a header line); the whole request, redirects included, ends at the latest twice this long after
    /// it began, however steadily the server trickles. When that deadline strikes the request fails as at the
    /// step it was in: 711 before the request went out, 712 waiting for or inside the response's headers
    /// (and on a redirect that leaves no time for its next hop), 713 inside the body, whose part that arrived
    /// is still the page.
    int timeoutSeconds = 0;
    /// A moment by which the request ends at the latest, in the same way, when it comes before the deadline of
    /// `timeoutSeconds`: the earlier of the two wins. Several requests that must end together (a fetch that
    /// tries one address, then another) pass the same moment. One already past sends nothing and fails with
    /// 711. Left empty, only `timeoutSeconds` bounds the request.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    /// The most body bytes a response may bring; 0 (the default) means no limit. A body that would grow past it
    /// ends the request there, as a body cut short (713) whose first `maxBodyBytes` bytes are the page, and
    /// sets WebRequestResult::bodyTooLarge. A redirect's own body counts for its hop.
    std::size_t maxBodyBytes = 0;
    bool mergeCookies = true;
    /// Asks a running request to end: it returns at once, whatever it is waiting on (a name, a connection, a
    /// silent server), follows no further redirect, and reports the 711 text ("711 发送请求失败!": the
    /// request was not carried out) with an empty page, leaving the other out-parameters and `cookies` alone.
    /// A request whose stop was requested before it began connects nowhere. The default token never stops.
    std::stop_token stop;
};

/// The out-parameters. Each is written only when the request gets that far; `redirectLocation` only when
/// the response has a Location line, `newCookies` is appended to (pass it empty).
struct WebRequestResult {
    std::string newCookies;
    std::string responseHeaders;
    std::string redirectLocation;
    std::string statusText;   ///< "200 OK", or one of the failure texts 700 to 713
    std::string responseBody; ///< raw body bytes, zero bytes included
    /// The body grew past WebRequestOptions::maxBodyBytes and the request ended there.
    bool bodyTooLarge = false;
};

/// Fetches `url` and returns the page text: the body up to its first zero byte, decoded again from the
/// charset that the page declares unless it is gbk or gb2312. Empty on failure, except for a body cut short
/// (713), whose part that arrived is the page. Safe on any thread.
std::string WebRequest(const std::string& url, WebRequestOptions& options, WebRequestResult& result);

/// The same request with every option at its default.
std::string WebRequest(const std::string& url);

} // namespace tovalen::http
