#include "http/request_address.h"

#include <memory>

#include <curl/curl.h>

#include "text/gbk_text.h"

namespace tovalen::http {
namespace {

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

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

} // namespace

std::string RequestAddress::Url() const {
    return scheme + "://" + host + ":" + port + requestPath;
}

bool RequestAddress::SameOrigin(const RequestAddress& other) const {
    return scheme == other.scheme && text::EqualsIgnoreCase(host, other.host) && port == other.port;
}

std::optional<RequestAddress> SplitAddress(std::string_view url) {
    const std::string escaped = EscapeUnsafeBytes(url);
    const std::size_t schemeEnd = escaped.find("://");
    if (schemeEnd == std::string::npos)
        return std::nullopt;
    RequestAddress address;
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

} // namespace tovalen::http
