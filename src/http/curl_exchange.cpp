#include "http/curl_exchange.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string_view>

#include "http/curl_handle.h"
#include "http/request_headers.h"
#include "text/gbk_text.h"

namespace tovalen::http {
namespace {

using Clock = Exchange::Clock;

/// A Content-Length larger than this is not reserved up front; the body grows as it arrives.
constexpr std::size_t MaxBodyReserve = 16u << 20;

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

void ReserveForContentLength(std::string_view line, std::size_t maxBodyBytes, std::string& body) {
    if (!text::StartsWithIgnoreCase(line, "Content-Length:"))
        return;
    const std::size_t most = maxBodyBytes > 0 ? std::min(maxBodyBytes, MaxBodyReserve) : MaxBodyReserve;
    std::size_t length = 0;
    for (const char c : TrimBlanks(line.substr(15))) {
        if (c < '0' || c > '9')
            return;
        length = length * 10 + static_cast<std::size_t>(c - '0');
        if (length > most)
            break;
    }
    body.reserve(length < most ? length : most);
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
            ReserveForContentLength(line, exchange.maxBodyBytes, exchange.body);
    } catch (const std::exception&) {
        return 0; // out of memory: libcurl stops the transfer
    }
    return length;
}

/// Collects the body. A body over the caller's limit keeps the bytes up to it, and the transfer ends there:
/// libcurl fails a hop whose write callback takes less than it was given.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    exchange.Touch();
    std::string& body = exchange.requestStarted ? exchange.body : exchange.tunnelBody;
    std::size_t taken = length;
    if (exchange.requestStarted && exchange.maxBodyBytes > 0 && length > exchange.maxBodyBytes - body.size()) {
        taken = exchange.maxBodyBytes - body.size();
        exchange.bodyTooLarge = true;
    }
    try {
        body.append(data, taken);
    } catch (const std::exception&) {
        return 0;
    }
    return exchange.bodyTooLarge ? 0 : length;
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

/// Runs one hop of the request to its end and returns libcurl's result for it. Two time-outs end it
/// (CURLE_OPERATION_TIMEDOUT), whichever strikes first: one of inactivity, which a transfer that keeps moving
/// never reaches and one that stands still for the whole time-out reaches as soon as it has; and the request's
/// deadline, which no pace of bytes puts off, so that a server that trickles a byte or a header line now and
/// then cannot hold the request. libcurl's own blocking perform wakes only about once a second while a transfer
/// stands still, which would end a time-out up to a second late; here each wait lasts at most until the nearer
/// time-out or libcurl's next timer (its connect time-out among them), whichever comes first. A stop wakes the
/// wait at once, and the transfer ends before libcurl does any more of it (CURLE_ABORTED_BY_CALLBACK).
CURLcode Transfer(CURLM* multi, CURL* handle, Exchange& exchange, Clock::time_point deadline,
                  const std::stop_token& stop) {
    // A deadline that passed before this hop began (a redirect answered at the last moment, or a deadline that
    // the caller shares across requests) lets nothing more go out: not even a connection is opened.
    if (Clock::now() >= deadline)
        return CURLE_OPERATION_TIMEDOUT;
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    // Runs on the thread that requests the stop (or here, when it already was): libcurl allows the wake-up from
    // any thread, and the callback is gone before the handle leaves `multi`.
    const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
    const auto timeout = std::chrono::milliseconds(exchange.timeoutMs);
    CURLcode rc = CURLE_OK;
    for (;;) {
        if (stop.stop_requested()) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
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
        const Clock::time_point end = std::min(exchange.lastActivity + timeout, deadline);
        if (now >= end) {
            rc = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // Rounded up, so the wait never ends just short of the time-out and spins.
        long long waitMs = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        waitMs = std::min<long long>(waitMs, std::numeric_limits<int>::max());
        long timerMs = -1;
        if (curl_multi_timeout(multi, &timerMs) == CURLM_OK && timerMs >= 0 && timerMs < waitMs)
            waitMs = timerMs;
        // curl_multi_poll rather than curl_multi_wait: only it returns early for curl_multi_wakeup.
        if (curl_multi_poll(multi, nullptr, 0, static_cast<int>(waitMs), nullptr) != CURLM_OK) {
            rc = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    curl_multi_remove_handle(multi, handle);
    return rc;
}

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

} // namespace

bool WatchInactivity(CURL* handle, Exchange& exchange) {
    return Set(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(exchange.timeoutMs)) &&
           Set(handle, CURLOPT_NOPROGRESS, 0L) && Set(handle, CURLOPT_XFERINFOFUNCTION, &OnProgress) &&
           Set(handle, CURLOPT_XFERINFODATA, &exchange);
}

bool CollectResponse(CURL* handle, Exchange& exchange) {
    return Set(handle, CURLOPT_HEADERFUNCTION, &OnHeader) && Set(handle, CURLOPT_HEADERDATA, &exchange) &&
           Set(handle, CURLOPT_WRITEFUNCTION, &OnBody) && Set(handle, CURLOPT_WRITEDATA, &exchange) &&
           Set(handle, CURLOPT_PREREQFUNCTION, &OnRequestStart) && Set(handle, CURLOPT_PREREQDATA, &exchange);
}

Outcome RunHop(CURLM* multi, CURL* handle, Exchange& exchange, std::size_t bodySize, Clock::time_point deadline,
               const std::stop_token& stop) {
    exchange.StartHop();
    const CURLcode rc = Transfer(multi, handle, exchange, deadline, stop);
    // A stop that came while the last bytes arrived still counts: the caller no longer waits for this answer.
    if (stop.stop_requested())
        return Outcome::Stopped;
    return Classify(rc, exchange, handle, bodySize);
}

} // namespace tovalen::http
