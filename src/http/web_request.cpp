#include "http/web_request.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "http/code_page.h"
#include "http/response_headers.h"
#include "http/web_request_testing.h"
#include "regex/regex_object.h"
#include "text/gbk_text.h"

namespace tovalen::http {
namespace {

using Clock = std::chrono::steady_clock;

/// The failures a request reports, one per step, in the order of the failure texts.
enum class Failure {
    Platform,    // 700
    Address,     // 701
    Session,     // 702
    Connection,  // 703
    Request,     // 704
    Timeouts,    // 705
    Credentials, // 707
    Cookies,     // 708
    Redirects,   // 709
    Headers,     // 710
    Send,        // 711
    Receive,     // 712
    Read,        // 713
};

const std::string& FailureText(Failure failure) {
    // Never destroyed: a request still running on a detached refresh thread when the program ends may fail and
    // read its text while the exit handlers run.
    static const auto* const texts = new std::array<std::string, 13>{
        text::Gbk("700 当前系统不支持WinHttp服务!"),
        text::Gbk("701 解析URL地址失败!"),
        text::Gbk("702 创建WinHttp会话失败!"),
        text::Gbk("703 创建WinHttp连接失败!"),
        text::Gbk("704 创建WinHttp请求失败!"),
        text::Gbk("705 设置超时时间失败!"),
        text::Gbk("707 设置代理凭证失败!"),
        text::Gbk("708 禁止自动设置Cookies失败!"),
        text::Gbk("709 重定向设置失败!"),
        text::Gbk("710 设置协议头失败!"),
        text::Gbk("711 发送请求失败!"),
        text::Gbk("712 服务器未响应!"),
        text::Gbk("713 读取数据失败!"),
    };
    return (*texts)[static_cast<std::size_t>(failure)];
}

constexpr std::array<const char*, 8> Verbs = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr int PostMethod = 1;
constexpr int DefaultTimeoutMs = 30000;
constexpr int MaxRedirects = 10;
/// A Content-Length larger than this is not reserved up front; the body grows as it arrives.
constexpr std::size_t MaxBodyReserve = 16u << 20;

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// ---------------------------------------------------------------------------------------------------------------
// Addresses

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

/// An address split into what goes on the wire: scheme, host and port, and the request path with its query.
struct Address {
    std::string scheme; ///< "http" or "https"
    std::string host;
    std::string port;
    std::string requestPath; ///< never empty; no fragment

    std::string Url() const { return scheme + "://" + host + ":" + port + requestPath; }
    bool SameOrigin(const Address& other) const {
        return scheme == other.scheme && text::EqualsIgnoreCase(host, other.host) && port == other.port;
    }
};

/// Bytes that may not travel raw in a request line (non-ASCII, blanks, controls) go out percent-encoded, so a
/// GBK path works and no address can break the request line apart.
std::string EscapeUnsafeBytes(std::string_view url) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || byte <= 0x20 || byte == 0x7F) {
            escaped += '%';
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::optional<Address> SplitAddress(std::string_view url) {
    const std::string escaped = EscapeUnsafeBytes(url);
    const std::size_t schemeEnd = escaped.find("://");
    if (schemeEnd == std::string::npos)
        return std::nullopt;
    Address address;
    if (text::EqualsIgnoreCase(std::string_view(escaped).substr(0, schemeEnd), "http"))
        address.scheme = "http";
    else if (text::EqualsIgnoreCase(std::string_view(escaped).substr(0, schemeEnd), "https"))
        address.scheme = "https";
    else
        return std::nullopt;

    const std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, escaped.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK)
        return std::nullopt;
    char* host = nullptr;
    char* port = nullptr;
    const CURLUcode hostRc = curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
    const CurlString hostOwner(host);
    const CURLUcode portRc = curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    const CurlString portOwner(port);
    if (hostRc != CURLUE_OK || portRc != CURLUE_OK || !host || !port || !*host)
        return std::nullopt;
    address.host = host;
    address.port = port;

    // The request path is cut from the address itself: an address without a path is requested as "/" alone,
    // without its query; otherwise path and query go out as written, the fragment never does. Rebuilding the
    // address from its parts also drops any user:password@.
    const std::size_t authorityEnd = escaped.find_first_of("/?#", schemeEnd + 3);
    if (authorityEnd == schemeEnd + 3)
        return std::nullopt; // "http:///x": libcurl would take "x" for the host
    if (authorityEnd != std::string::npos && escaped[authorityEnd] == '/') {
        const std::size_t fragment = escaped.find('#', authorityEnd);
        address.requestPath =
            escaped.substr(authorityEnd, fragment == std::string::npos ? std::string::npos : fragment - authorityEnd);
    } else {
        address.requestPath.assign(1, '/'); // assign(): GCC 12 at -O3 warns falsely (-Wrestrict) on = "/"
    }
    return address;
}

// ---------------------------------------------------------------------------------------------------------------
// Request headers

/// The default lines that the caller's header lines override; a key found anywhere in the block built so far
/// suppresses its line.
std::string BuildHeaderBlock(const WebRequestOptions& options) {
    std::string block = options.extraHeaders;
    if (!block.empty())
        block += "\r\n";
    auto addUnlessPresent = [&block](std::string_view key, bool ignoreCase, std::string_view line) {
        if (text::Search(block, key, 1, ignoreCase) == text::NotFound) {
            block += line;
            block += "\r\n";
        }
    };
    addUnlessPresent("User-Agent: ", true,
                     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
    addUnlessPresent("Accept: ", true, "Accept: text/html, application/xhtml+xml, */*");
    addUnlessPresent("Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312");
    addUnlessPresent("Accept-Language: ", true, "Accept-Language: zh-cn");
    if (options.method == PostMethod)
        addUnlessPresent("Content-Type:", false, "Content-Type: application/x-www-form-urlencoded");
    addUnlessPresent("Cache-Control: ", true, "Cache-Control: no-cache");
    if (options.cookies && !options.cookies->empty())
        addUnlessPresent("Cookie: ", true, "Cookie: " + *options.cookies);
    return block;
}

struct HeaderLine {
    std::string name;
    std::string line;
};

/// The block's lines, one per header name (the last line of a name wins, at the place of the first). Any line
/// break ends a line, so no text inside the block can smuggle a raw line break onto the wire; lines without a
/// name and a colon are dropped.
std::vector<HeaderLine> MergeHeaderLines(std::string_view block) {
    std::vector<HeaderLine> lines;
    std::size_t pos = 0;
    while (pos < block.size()) {
        std::size_t end = block.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = block.size();
        const std::string_view line = block.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(line.substr(0, colon));
        if (name.empty())
            continue;
        bool merged = false;
        for (HeaderLine& existing : lines) {
            if (text::EqualsIgnoreCase(existing.name, name)) {
                existing.line = std::string(line);
                merged = true;
                break;
            }
        }
        if (!merged)
            lines.push_back({std::string(name), std::string(line)});
    }
    return lines;
}

bool HasHeader(const std::vector<HeaderLine>& lines, std::string_view name) {
    for (const HeaderLine& line : lines)
        if (text::EqualsIgnoreCase(line.name, name))
            return true;
    return false;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

bool Append(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown)
        return false; // the list is unchanged
    // The head stays the same once the list has one; the first append makes a new one.
    if (grown != list.get()) {
        static_cast<void>(list.release());
        list.reset(grown);
    }
    return true;
}

/// libcurl's header list for one hop. A hop to another origin carries no Host, Authorization or Cookie line
/// of the caller. Empty "Name:" lines switch off what libcurl would add by itself: its "Accept: */*", the
/// "Expect: 100-continue" that would stall a large body, and its form Content-Type for a body of a method
/// other than POST.
bool BuildHeaderList(const std::vector<HeaderLine>& lines, bool sameOrigin, bool bodyWithoutPost, HeaderList& list) {
    list.reset();
    for (const HeaderLine& line : lines) {
        if (!sameOrigin &&
            (text::EqualsIgnoreCase(line.name, "Host") || text::EqualsIgnoreCase(line.name, "Authorization")))
            continue;
        if (!Append(list, line.line))
            return false;
    }
    if (!HasHeader(lines, "Accept") && !Append(list, "Accept:"))
        return false;
    if (!HasHeader(lines, "Expect") && !Append(list, "Expect:"))
        return false;
    if (bodyWithoutPost && !HasHeader(lines, "Content-Type") && !Append(list, "Content-Type:"))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// One exchange: what the callbacks collect during one curl_easy_perform

struct Exchange {
    long long timeoutMs = DefaultTimeoutMs;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;

    /// Set once the connection, its TLS and any proxy tunnel are up and the request is about to go out.
    bool requestStarted = false;

    // The response to the request; only the block of the latest status line is kept.
    int statusLines = 0;
    int statusCode = 0;
    std::string headerBlock;
    bool headerComplete = false;
    std::string body;

    // A proxy's answer to CONNECT, which arrives before the request starts.
    std::string tunnelBlock;
    bool tunnelComplete = false;
    std::string tunnelBody;

    void Touch() { lastActivity = Clock::now(); }

    void StartHop() {
        const long long timeout = timeoutMs;
        *this = Exchange();
        timeoutMs = timeout;
    }
};

int ParseStatusCode(std::string_view statusLine) {
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos)
        return 0;
    int code = 0;
    for (std::size_t i = space + 1; i < statusLine.size() && i < space + 4; ++i) {
        if (statusLine[i] < '0' || statusLine[i] > '9')
            return 0;
        code = code * 10 + (statusLine[i] - '0');
    }
    return code;
}

void ReserveForContentLength(std::string_view line, std::string& body) {
    if (!text::StartsWithIgnoreCase(line, "Content-Length:"))
        return;
    std::size_t length = 0;
    for (const char c : TrimBlanks(line.substr(15))) {
        if (c < '0' || c > '9')
            return;
        length = length * 10 + static_cast<std::size_t>(c - '0');
        if (length > MaxBodyReserve)
            break;
    }
    body.reserve(length < MaxBodyReserve ? length : MaxBodyReserve);
}

/// Collects the raw header block: cleared on every status line (a 100 or 103 before the final one), each line
/// stored with CR LF whatever the server ended it with, and nothing after the empty line (chunked trailers).
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    exchange.Touch();
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    const bool tunnel = !exchange.requestStarted;
    std::string& block = tunnel ? exchange.tunnelBlock : exchange.headerBlock;
    bool& complete = tunnel ? exchange.tunnelComplete : exchange.headerComplete;
    try {
        if (text::StartsWithIgnoreCase(line, "HTTP/")) {
            block.clear();
            complete = false;
            if (!tunnel) {
                ++exchange.statusLines;
                exchange.statusCode = ParseStatusCode(line);
            }
        } else if (complete || block.empty()) {
            return length;
        }
        block.append(line);
        block += "\r\n";
        if (line.empty())
            complete = true;
        else if (!tunnel)
            ReserveForContentLength(line, exchange.body);
    } catch (const std::exception&) {
        return 0; // out of memory: libcurl stops the transfer
    }
    return length;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    exchange.Touch();
    try {
        (exchange.requestStarted ? exchange.body : exchange.tunnelBody).append(data, length);
    } catch (const std::exception&) {
        return 0;
    }
    return length;
}

int OnRequestStart(void* user, char*, char*, int, int) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.requestStarted = true;
    exchange.Touch();
    return CURL_PREREQFUNC_OK;
}

/// Bytes moving either way count as activity; the upload is seen only here, as the body goes out from
/// libcurl's own buffer without a callback.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    if (downloaded != exchange.lastDown || uploaded != exchange.lastUp) {
        exchange.lastDown = downloaded;
        exchange.lastUp = uploaded;
        exchange.Touch();
    }
    return 0;
}

enum class Outcome { Response, TunnelRefused, ReadFailed, SendFailed, NoResponse };

/// Tells apart, after one perform, at which step the request failed: before the request went out (711),
/// before a complete response header block arrived (712), or while the body was read (713).
Outcome Classify(CURLcode rc, const Exchange& exchange, CURL* handle, std::size_t bodySize) {
    if (rc == CURLE_OK)
        return exchange.headerComplete ? Outcome::Response : Outcome::NoResponse;
    if (exchange.headerComplete && exchange.statusCode >= 200)
        return Outcome::ReadFailed;
    if (exchange.statusLines == 0) {
        long connectCode = 0;
        curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (connectCode >= 300 && exchange.tunnelComplete)
            return Outcome::TunnelRefused;
        curl_off_t uploaded = 0;
        curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        if (!exchange.requestStarted || rc == CURLE_SEND_ERROR || static_cast<std::size_t>(uploaded) < bodySize)
            return Outcome::SendFailed;
    }
    return Outcome::NoResponse;
}

// ---------------------------------------------------------------------------------------------------------------
// The request

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMultiHandle = std::unique_ptr<CURLM, CurlMultiDeleter>;

bool CurlReady() {
    // Once per process and thread-safe (a function-local static); never cleaned up, as other users may share it.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

template <typename T> bool Set(CURL* handle, CURLoption option, T value) {
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

/// The method of one hop. A body goes with every method but HEAD.
struct Method {
    std::string verb;
    bool sendBody = false;
};

bool SetMethod(CURL* handle, const Method& method, const std::string& body) {
    bool ok = Set(handle, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr)) &&
              Set(handle, CURLOPT_NOBODY, 0L) && Set(handle, CURLOPT_HTTPGET, 1L);
    if (method.verb == "HEAD")
        return ok && Set(handle, CURLOPT_NOBODY, 1L); // a HEAD sent as a custom verb waits for a body
    if (method.verb == "POST" || method.sendBody)
        ok = ok && Set(handle, CURLOPT_POST, 1L) &&
             Set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(method.sendBody ? body.size() : 0)) &&
             Set(handle, CURLOPT_POSTFIELDS, body.c_str());
    if (method.verb != "GET" && method.verb != "POST")
        ok = ok && Set(handle, CURLOPT_CUSTOMREQUEST, method.verb.c_str());
    else if (method.verb == "GET" && method.sendBody)
        ok = ok && Set(handle, CURLOPT_CUSTOMREQUEST, "GET");
    return ok;
}

bool SetServerCredentials(CURL* handle, const WebRequestOptions& options, bool send) {
    if (send && !options.userName.empty() && !options.password.empty())
        return Set(handle, CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_BASIC)) &&
               Set(handle, CURLOPT_USERNAME, options.userName.c_str()) &&
               Set(handle, CURLOPT_PASSWORD, options.password.c_str());
    return Set(handle, CURLOPT_USERNAME, static_cast<const char*>(nullptr)) &&
           Set(handle, CURLOPT_PASSWORD, static_cast<const char*>(nullptr));
}

/// The Cookie line goes out through libcurl's cookie option, which joins it with the cookies that the cookie
/// engine holds into one line; it is sent to the requested origin only.
bool SetCookieLine(CURL* handle, const std::string& cookieLine, bool sameOrigin) {
    return Set(handle, CURLOPT_COOKIE,
               sameOrigin && !cookieLine.empty() ? cookieLine.c_str() : static_cast<const char*>(nullptr));
}

/// Runs one hop of the request to its end and returns libcurl's result for it. The time-out is one of
/// inactivity: a transfer that keeps moving never times out, one that stands still for the whole time-out ends
/// as soon as it has (CURLE_OPERATION_TIMEDOUT). libcurl's own blocking perform wakes only about once a second
/// while a transfer stands still, which would end a time-out up to a second late; here each wait lasts at most
/// until the time-out or libcurl's next timer (its connect time-out among them), whichever comes first.
CURLcode Transfer(CURLM* multi, CURL* handle, Exchange& exchange) {
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    const auto timeout = std::chrono::milliseconds(exchange.timeoutMs);
    CURLcode rc = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0) {
            rc = CURLE_RECV_ERROR; // a transfer that ended without a word: nothing came back
            int queued = 0;
            while (const CURLMsg* message = curl_multi_info_read(multi, &queued))
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                    rc = message->data.result;
            break;
        }
        const Clock::time_point now = Clock::now();
        const Clock::time_point deadline = exchange.lastActivity + timeout;
        if (now >= deadline) {
            rc = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // Rounded up, so the wait never ends just short of the deadline and spins.
        long long waitMs = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        waitMs = std::min<long long>(waitMs, std::numeric_limits<int>::max());
        long timerMs = -1;
        if (curl_multi_timeout(multi, &timerMs) == CURLM_OK && timerMs >= 0 && timerMs < waitMs)
            waitMs = timerMs;
        if (curl_multi_poll(multi, nullptr, 0, static_cast<int>(waitMs), nullptr) != CURLM_OK) {
            rc = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    curl_multi_remove_handle(multi, handle);
    return rc;
}

bool IsFollowedRedirect(int code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

std::string Perform(const std::string& caFile, const std::string& url, WebRequestOptions& options,
                    WebRequestResult& result) {
    regex::RegexObject charsetRegex;
    auto fail = [&result](Failure failure) {
        result.statusText = FailureText(failure);
        return std::string();
    };

    if (!CurlReady())
        return fail(Failure::Platform);
    const CurlHandle owner(curl_easy_init());
    CURL* const handle = owner.get();
    const CurlMultiHandle multi(curl_multi_init());
    // QUICK_EXIT: a name lookup still running when the time-out strikes is left to finish on its own thread
    // instead of being waited for.
    if (!handle || !multi || !Set(handle, CURLOPT_NOSIGNAL, 1L) || !Set(handle, CURLOPT_QUICK_EXIT, 1L))
        return fail(Failure::Platform);

    const std::optional<Address> origin = SplitAddress(url);
    if (!origin)
        return fail(Failure::Address);

    // An empty proxy also keeps libcurl from taking one from the environment; a named proxy is used for every
    // host (NO_PROXY is not read either).
    if (!(options.proxy.empty()
              ? Set(handle, CURLOPT_PROXY, "")
              : Set(handle, CURLOPT_PROXY, options.proxy.c_str()) && Set(handle, CURLOPT_NOPROXY, "")))
        return fail(Failure::Session);

    if (!Set(handle, CURLOPT_PROTOCOLS_STR, "http,https") || !Set(handle, CURLOPT_PATH_AS_IS, 1L) ||
        !Set(handle, CURLOPT_URL, origin->Url().c_str()))
        return fail(Failure::Connection);

    Method method{Verbs[options.method >= 0 && options.method < static_cast<int>(Verbs.size())
                            ? static_cast<std::size_t>(options.method)
                            : 0],
                  false};
    method.sendBody = !options.postData.empty() && method.verb != "HEAD";
    // HTTP/1.1 as the status text is cut from the status line at a fixed place ("HTTP/2 200" would break it).
    if (!SetMethod(handle, method, options.postData) ||
        !Set(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)))
        return fail(Failure::Request);
    if (!caFile.empty() && !Set(handle, CURLOPT_CAINFO, caFile.c_str()))
        return fail(Failure::Request);

    Exchange exchange;
    exchange.timeoutMs = options.timeoutSeconds > 0 ? options.timeoutSeconds * 1000LL : DefaultTimeoutMs;
    if (!Set(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(exchange.timeoutMs)) ||
        !Set(handle, CURLOPT_NOPROGRESS, 0L) || !Set(handle, CURLOPT_XFERINFOFUNCTION, &OnProgress) ||
        !Set(handle, CURLOPT_XFERINFODATA, &exchange))
        return fail(Failure::Timeouts);

    if (!SetServerCredentials(handle, options, true))
        return fail(Failure::Credentials);
    if (!options.proxyUser.empty() && !options.proxyPassword.empty() &&
        !(Set(handle, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC)) &&
          Set(handle, CURLOPT_PROXYUSERNAME, options.proxyUser.c_str()) &&
          Set(handle, CURLOPT_PROXYPASSWORD, options.proxyPassword.c_str())))
        return fail(Failure::Credentials);

    // Passed cookies, even empty ones, switch the cookie engine on for this call: a cookie that a redirect
    // sets is sent on the next hop. Omitted, nothing is stored or sent.
    if (options.cookies && !Set(handle, CURLOPT_COOKIEFILE, ""))
        return fail(Failure::Cookies);
    // Redirects are followed hop by hop below, so that the caller's cookies and credentials stay with the
    // requested origin.
    if (!Set(handle, CURLOPT_FOLLOWLOCATION, 0L))
        return fail(Failure::Redirects);

    std::vector<HeaderLine> headerLines = MergeHeaderLines(BuildHeaderBlock(options));
    std::string cookieLine;
    for (auto it = headerLines.begin(); it != headerLines.end(); ++it) {
        if (text::EqualsIgnoreCase(it->name, "Cookie")) {
            cookieLine = std::string(TrimBlanks(std::string_view(it->line).substr(it->line.find(':') + 1)));
            if (!cookieLine.empty())
                headerLines.erase(it);
            break;
        }
    }
    HeaderList headerList(nullptr);
    if (!BuildHeaderList(headerLines, true, method.sendBody && method.verb != "POST", headerList) ||
        !Set(handle, CURLOPT_HTTPHEADER, headerList.get()) || !SetCookieLine(handle, cookieLine, true))
        return fail(Failure::Headers);

    if (!Set(handle, CURLOPT_HEADERFUNCTION, &OnHeader) || !Set(handle, CURLOPT_HEADERDATA, &exchange) ||
        !Set(handle, CURLOPT_WRITEFUNCTION, &OnBody) || !Set(handle, CURLOPT_WRITEDATA, &exchange) ||
        !Set(handle, CURLOPT_PREREQFUNCTION, &OnRequestStart) || !Set(handle, CURLOPT_PREREQDATA, &exchange))
        return fail(Failure::Send);

    Outcome outcome = Outcome::Response;
    Address current = *origin;
    for (int hop = 0;; ++hop) {
        exchange.StartHop();
        const CURLcode rc = Transfer(multi.get(), handle, exchange);
        outcome = Classify(rc, exchange, handle, method.sendBody ? options.postData.size() : 0);
        if (outcome == Outcome::SendFailed)
            // On a later hop the caller's request was sent long ago: it is the response that never came.
            return fail(hop == 0 ? Failure::Send : Failure::Receive);
        if (outcome == Outcome::NoResponse)
            return fail(Failure::Receive);
        if (outcome != Outcome::Response || options.noRedirect || !IsFollowedRedirect(exchange.statusCode))
            break;

        char* target = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target)
            break; // no usable Location: the redirect response is the answer
        const std::optional<Address> next = SplitAddress(target);
        if (next && current.scheme == "https" && next->scheme == "http")
            break; // never downgraded from https: the redirect response is the answer
        if (!next || hop == MaxRedirects)
            return fail(Failure::Receive);

        if (exchange.statusCode == 303 ? method.verb != "HEAD" : exchange.statusCode <= 302 && method.verb == "POST")
            method = Method{"GET", false};
        current = *next;
        const bool sameOrigin = current.SameOrigin(*origin);
        if (!Set(handle, CURLOPT_URL, current.Url().c_str()) || !SetMethod(handle, method, options.postData) ||
            !SetServerCredentials(handle, options, sameOrigin) ||
            !BuildHeaderList(headerLines, sameOrigin, method.sendBody && method.verb != "POST", headerList) ||
            !Set(handle, CURLOPT_HTTPHEADER, headerList.get()) || !SetCookieLine(handle, cookieLine, sameOrigin))
            return fail(Failure::Receive);
    }

    // A proxy that refuses the tunnel is answered like any response (its status, headers and cookies); libcurl
    // reads no body of a refused CONNECT, so that page is empty.
    const bool tunnel = outcome == Outcome::TunnelRefused;
    ProcessResponseHeaders(ToUtf16(tunnel ? exchange.tunnelBlock : exchange.headerBlock), result.responseHeaders,
                           result.statusText, result.newCookies, result.redirectLocation, options.cookies,
                           options.mergeCookies);
    result.responseBody = std::move(tunnel ? exchange.tunnelBody : exchange.body);
    // A body cut short is no success: the status text says so. What arrived is still the page, as the rows at
    // the top of a board are worth showing.
    if (outcome == Outcome::ReadFailed)
        result.statusText = FailureText(Failure::Read);

    // The page is text: it ends at the first zero byte, while responseBody keeps every byte. The charset stage
    // makes the page's only copy: each further copy of a 100 KB body faults fresh pages in, a fifth of a request.
    const std::string_view body = result.responseBody;
    return DecodePageCharset(body.substr(0, body.find('\0')), body, charsetRegex);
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
