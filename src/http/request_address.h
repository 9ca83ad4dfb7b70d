#pragma once
// Where a request goes: an address split into what goes on the wire.

#include <optional>
#include <string>
#include <string_view>

namespace tovalen::http {

/// An address split into what goes on the wire: scheme, host and port, and the request path with its query.
struct RequestAddress {
    std::string scheme; ///< "http" or "https"
    std::string host;
    std::string port;
    std::string requestPath; ///< never empty; no fragment

    /// The address rebuilt from its parts, as libcurl is given it.
    std::string Url() const;
    bool SameOrigin(const RequestAddress& other) const;
};

/// Splits an http or https address; nullopt for any other scheme or an address that does not parse. Bytes
/// that may not travel raw in a request line are percent-encoded first; an address without a path is
/// requested as "/" alone, without its query; the fragment and any user:password@ are dropped.
std::optional<RequestAddress> SplitAddress(std::string_view url);

} // namespace tovalen::http
