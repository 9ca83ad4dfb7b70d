#include "http/web_request.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "http/code_page.h"
#include "http/curl_exchange.h"
#include "http/curl_handle.h"
#include "http/request_address.h"
#include "http/request_failure.h"
#include "http/request_headers.h"
#include "http/request_method.h"
#include "http/response_headers.h"
#include "http/web_request_testing.h"
#include "regex/regex_object.h"

namespace tovalen::http {
namespace {

constexpr int MaxRedirects = 10;

using Clock = Exchange::Clock;

/// A request's handles and what it keeps from one hop to the next. Stays in place: the handle points at
/// `exchange`.
struct Request {
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = Clock::time_point::max(); ///< shared by every hop
    CurlHandle handle;
    CurlMultiHandle multi;
    RequestAddress origin;
    RequestMethod method;
    std::vector<HeaderLine> headerLines;
    std::string cookieLine; ///< the caller's cookies, for the requested origin only
    HeaderList headerList;
    Exchange exchange;
};

bool SetServerCredentials(CURL* handle, const WebRequestOptions& options, bool send) {
    if (send && !options.userName.empty() && !options.password.empty())
        return Set(handle, CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_BASIC)) &&
               Set(handle, CURLOPT_USERNAME, options.userName.c_str()) &&
               Set(handle, CURLOPT_PASSWORD, options.password.c_str());
    return Set(handle, CURLOPT_USERNAME, static_cast<const char*>(nullptr)) &&
           Set(handle, CURLOPT_PASSWORD, static_cast<const char*>(nullptr));
}

bool SetProxyCredentials(CURL* handle, const WebRequestOptions& options) {
    if (options.proxyUser.empty() || options.proxyPassword.empty())
        return true;
    return Set(handle, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC)) &&
           Set(handle, CURLOPT_PROXYUSERNAME, options.proxyUser.c_str()) &&
           Set(handle, CURLOPT_PROXYPASSWORD, options.proxyPassword.c_str());
}

/// The Cookie line goes out through libcurl's cookie option, which joins it with the cookies that the cookie
/// engine holds into one line; it is sent to the requested origin only.
bool SetCookieLine(CURL* handle, const std::string& cookieLine, bool sameOrigin) {
    return Set(handle, CURLOPT_COOKIE,
               sameOrigin && !cookieLine.empty() ? cookieLine.c_str() : static_cast<const char*>(nullptr));
}

/// Opens libcurl's handles for one request.
std::optional<Failure> OpenHandles(Request& request) {
    if (!CurlReady())
        return Failure::Platform;
    request.handle.reset(curl_easy_init());
    request.multi.reset(curl_multi_init());
    // QUICK_EXIT: a name lookup still running when the time-out strikes or the caller stops the request is left
    // to finish on libcurl's resolver thread instead of being waited for; without it the request would end only
    // when the system's lookup gives up, seconds later. The thread frees what it holds when its lookup returns.
    if (!request.handle || !request.multi || !Set(request.handle.get(), CURLOPT_NOSIGNAL, 1L) ||
        !Set(request.handle.get(), CURLOPT_QUICK_EXIT, 1L))
        return Failure::Platform;
    return std::nullopt;
}

/// Sets the handle up for the first hop, step by step; the failure is that of the first step libcurl refuses.
std::optional<Failure> Configure(Request& request, const std::string& caFile, const std::string& url,
                                 const WebRequestOptions& options) {
    CURL* const handle = request.handle.get();
    const std::optional<RequestAddress> origin = SplitAddress(url);
    if (!origin)
        return Failure::Address;
    request.origin = *origin;

    // An empty proxy also keeps libcurl from taking one from the environment; a named proxy is used for every
    // host (NO_PROXY is not read either).
    if (!(options.proxy.empty()
              ? Set(handle, CURLOPT_PROXY, "")
              : Set(handle, CURLOPT_PROXY, options.proxy.c_str()) && Set(handle, CURLOPT_NOPROXY, "")))
        return Failure::Session;
    if (!Set(handle, CURLOPT_PROTOCOLS_STR, "http,https") || !Set(handle, CURLOPT_PATH_AS_IS, 1L) ||
        !Set(handle, CURLOPT_URL, request.origin.Url().c_str()))
        return Failure::Connection;

    request.method = MethodOf(options.method, options.postData);
    // HTTP/1.1 as the status text is cut from the status line at a fixed place ("HTTP/2 200" would break it).
    if (!SetMethod(handle, request.method, options.postData) ||
        !Set(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) ||
        (!caFile.empty() && !Set(handle, CURLOPT_CAINFO, caFile.c_str())))
        return Failure::Request;

    request.exchange.timeoutMs = options.timeoutSeconds > 0 ? options.timeoutSeconds * 1000LL : DefaultTimeoutMs;
    request.exchange.maxBodyBytes = options.maxBodyBytes;
    // Every step waits at most the time-out for the server to move, but a server that moves a byte at a time
    // would reset that clock forever: the whole request also ends twice the time-out after it began.
    request.deadline = request.start + 2 * std::chrono::milliseconds(request.exchange.timeoutMs);
    if (options.deadline)
        request.deadline = std::min(request.deadline, *options.deadline);
    if (!WatchInactivity(handle, request.exchange))
        return Failure::Timeouts;
    if (!SetServerCredentials(handle, options, true) || !SetProxyCredentials(handle, options))
        return Failure::Credentials;
    // Passed cookies, even empty ones, switch the cookie engine on for this call: a cookie that a redirect
    // sets is sent on the next hop. Omitted, nothing is stored or sent.
    if (options.cookies && !Set(handle, CURLOPT_COOKIEFILE, ""))
        return Failure::Cookies;
    // Redirects are followed hop by hop below, so that the caller's cookies and credentials stay with the
    // requested origin.
    if (!Set(handle, CURLOPT_FOLLOWLOCATION, 0L))
        return Failure::Redirects;

    request.headerLines = MergeHeaderLines(BuildHeaderBlock(options));
    request.cookieLine = TakeCookieLine(request.headerLines);
    if (!BuildHeaderList(request.headerLines, true, request.method.BodyWithoutPost(), request.headerList) ||
        !Set(handle, CURLOPT_HTTPHEADER, request.headerList.get()) || !SetCookieLine(handle, request.cookieLine, true))
        return Failure::Headers;
    if (!CollectResponse(handle, request.exchange))
        return Failure::Send;
    return std::nullopt;
}

bool IsFollowedRedirect(int code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

/// Runs the request hop by hop until a hop ends in a response that is not a redirect to follow, and leaves its
/// outcome in `outcome`. A redirect is followed unless the caller said no, up to MaxRedirects times, never from
/// https to http; a hop to another origin goes without the caller's credentials and cookies. Every hop runs
/// against the request's one deadline, so a chain of slow hops ends when a single slow hop would. A stopped
/// request reports that its request was not carried out (711), whichever hop it was on.
std::optional<Failure> FollowRedirects(Request& request, const WebRequestOptions& options, Outcome& outcome) {
    CURL* const handle = request.handle.get();
    const Exchange& exchange = request.exchange;
    RequestAddress current = request.origin;
    for (int hop = 0;; ++hop) {
        outcome = RunHop(request.multi.get(), handle, request.exchange,
                         request.method.sendBody ? options.postData.size() : 0, request.deadline, options.stop);
        if (outcome == Outcome::Stopped)
            return Failure::Send;
        if (outcome == Outcome::SendFailed)
            // On a later hop the caller's request was sent long ago: it is the response that never came.
            return hop == 0 ? Failure::Send : Failure::Receive;
        if (outcome == Outcome::NoResponse)
            return Failure::Receive;
        if (outcome != Outcome::Response || options.noRedirect || !IsFollowedRedirect(exchange.statusCode))
            return std::nullopt;

        char* target = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target)
            return std::nullopt; // no usable Location: the redirect response is the answer
        const std::optional<RequestAddress> next = SplitAddress(target);
        if (next && current.scheme == "https" && next->scheme == "http")
            return std::nullopt; // never downgraded from https: the redirect response is the answer
        if (!next || hop == MaxRedirects)
            return Failure::Receive;

        request.method = MethodAfterRedirect(request.method, exchange.statusCode);
        current = *next;
        const bool sameOrigin = current.SameOrigin(request.origin);
        if (!Set(handle, CURLOPT_URL, current.Url().c_str()) || !SetMethod(handle, request.method, options.postData) ||
            !SetServerCredentials(handle, options, sameOrigin) ||
            !BuildHeaderList(request.headerLines, sameOrigin, request.method.BodyWithoutPost(), request.headerList) ||
            !Set(handle, CURLOPT_HTTPHEADER, request.headerList.get()) ||
            !SetCookieLine(handle, request.cookieLine, sameOrigin))
            return Failure::Receive;
    }
}

/// Hands the last hop's response to the caller and returns its page.
std::string TakeResponse(Exchange& exchange, Outcome outcome, WebRequestOptions& options, WebRequestResult& result) {
    // A proxy that refuses the tunnel is answered like any response (its status, headers and cookies); libcurl
    // reads no body of a refused CONNECT, so that page is empty.
    const bool tunnel = outcome == Outcome::TunnelRefused;
    ProcessResponseHeaders(ToUtf16(tunnel ? exchange.tunnelBlock : exchange.headerBlock), result.responseHeaders,
                           result.statusText, result.newCookies, result.redirectLocation, options.cookies,
                           options.mergeCookies);
    result.responseBody = std::move(tunnel ? exchange.tunnelBody : exchange.body);
    result.bodyTooLarge = exchange.bodyTooLarge;
    // A body cut short is no success: the status text says so. What arrived is still the page, as the rows at
    // the top of a board are worth showing.
    if (outcome == Outcome::ReadFailed)
        result.statusText = FailureText(Failure::Read);

    // The page is text: it ends at the first zero byte, while responseBody keeps every byte. The charset stage
    // makes the page's only copy: each further copy of a 100 KB body faults fresh pages in, a fifth of a request.
    const std::string_view body = result.responseBody;
    regex::RegexObject charsetRegex;
    return DecodePageCharset(body.substr(0, body.find('\0')), body, charsetRegex);
}

std::string Perform(const std::string& caFile, const std::string& url, WebRequestOptions& options,
                    WebRequestResult& result) {
    Request request;
    Outcome outcome = Outcome::Response;
    // A request stopped before it began is not even set up: libcurl need not be opened for it.
    std::optional<Failure> failure =
        options.stop.stop_requested() ? std::optional<Failure>(Failure::Send) : OpenHandles(request);
    if (!failure)
        failure = Configure(request, caFile, url, options);
    if (!failure)
        failure = FollowRedirects(request, options, outcome);
    if (failure) {
        result.statusText = FailureText(*failure);
        return std::string();
    }
    return TakeResponse(request.exchange, outcome, options, result);
}

std::string GuardedPerform(const std::string& caFile, const std::string& url, WebRequestOptions& options,
                           WebRequestResult& result) {
    try {
        return Perform(caFile, url, options, result);
    } catch (const std::exception&) {
        // Out of memory while taking the response apart: the data could not be read.
        result.statusText = FailureText(Failure::Read);
        return std::string();
    }
}

} // namespace

std::string WebRequest(const std::string& url, WebRequestOptions& options, WebRequestResult& result) {
    return GuardedPerform(std::string(), url, options, result);
}

std::string WebRequest(const std::string& url) {
    WebRequestOptions options;
    WebRequestResult result;
    return WebRequest(url, options, result);
}

std::string testing::WebRequestTrustingCa(const std::string& caFile, const std::string& url, WebRequestOptions& options,
                                          WebRequestResult& result) {
    return GuardedPerform(caFile, url, options, result);
}

} // namespace tovalen::http
