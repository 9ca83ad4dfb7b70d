#pragma once
// One hop of a request over libcurl's multi interface: what its callbacks collect, the time-out of
// inactivity, the request's deadline, the caller's stop, and at which step a failed hop stopped.

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>

#include <curl/curl.h>

namespace tovalen::http {

/// The time-out of inactivity when the caller gives none.
inline constexpr long long DefaultTimeoutMs = 30000;

/// What libcurl's callbacks collect during one hop, and when they last saw the transfer move. It must stay in
/// place while the handle points at it.
struct Exchange {
    using Clock = std::chrono::steady_clock;

    long long timeoutMs = DefaultTimeoutMs;
    /// The most bytes the response's body may have; 0 for no limit.
    std::size_t maxBodyBytes = 0;
    /// Set when the body would have grown past `maxBodyBytes`: the transfer was ended there.
    bool bodyTooLarge = false;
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

    /// Forgets the previous hop, keeping the time-out and the body limit.
    void StartHop() {
        const long long timeout = timeoutMs;
        const std::size_t maxBody = maxBodyBytes;
        *this = Exchange();
        timeoutMs = timeout;
        maxBodyBytes = maxBody;
    }
};

/// Makes `exchange.timeoutMs` the time-out of connecting and of inactivity: the progress callback notes every
/// byte that moves. False when libcurl refuses an option.
bool WatchInactivity(CURL* handle, Exchange& exchange);

/// Points the header, body and request-start callbacks at `exchange`. False when libcurl refuses an option.
bool CollectResponse(CURL* handle, Exchange& exchange);

/// How a hop ended.
enum class Outcome {
    Response,      ///< a complete header block, and the body as far as it goes
    TunnelRefused, ///< a proxy answered CONNECT with a refusal, which stands for the response
    ReadFailed,    ///< the body was cut short (713)
    SendFailed,    ///< the request never went out whole (711)
    NoResponse,    ///< no complete header block came back (712)
    Stopped,       ///< the caller's stop was requested before the hop ended
};

/// Runs one hop of the request on `handle` through `multi` to its end and tells how it ended. `bodySize` is
/// the size of the body that this hop sends. The hop ends as a time-out when it stands still for
/// `exchange.timeoutMs` or reaches `deadline`, whichever comes first, however steadily bytes arrive; a hop
/// that begins at or after `deadline` sends nothing. A stop requested on `stop` ends the hop at once, from any
/// thread; when it was requested before the hop began, nothing goes out.
Outcome RunHop(CURLM* multi, CURL* handle, Exchange& exchange, std::size_t bodySize,
               Exchange::Clock::time_point deadline, const std::stop_token& stop);

} // namespace tovalen::http
