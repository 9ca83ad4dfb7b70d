/*
 * Builds the address of today's endpoint for a successor, and reads the two override addresses
 * from the environment. TodayEndpointUrl appends TodayTagJson's object, percent-encoded, after the
 * tab. SiteAddressesFromEnvironment checks each variable with SiteAddressError and keeps the
 * default where a check fails.
 */
#include "boards/site_addresses.h"

namespace tovalen::boards {

namespace {

bool StartsWithHttpScheme(std::string_view address) {
    const auto lowerStartsWith = [address](std::string_view prefix) {
        if (address.size() <= prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = address[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return lowerStartsWith("http://") || lowerStartsWith("https://");
}

void AppendPercentEncoded(std::string& out, std::string_view text) {
    constexpr char Hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Every other byte is written as %XX. That includes each byte of a multi-byte UTF-8
        // character and the JSON's braces and quotes: '{' becomes "%7B".
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 0x0F];
        }
    }
}

} // namespace

std::string TodayTagJson(const Successor& successor) {
    // The filter texts are the catalogue's own, none with a quote or a backslash: they need no escaping.
    std::string json;
    const struct {
        std::string_view key;
        std::string_view value;
    } filters[] = {{"category", successor.category}, {"country", successor.country}};
    for (const auto& filter : filters) {
        if (filter.value.empty())
            continue;
        // The first set filter opens the object and later ones add a comma. Both set give
        // {"category":"x","country":"y"}.
        json += json.empty() ? "{\"" : ",\"";
        json += filter.key;
        json += "\":\"";
        json += filter.value;
        json += '"';
    }
    // With no filter set the text stays empty, and TodayEndpointUrl then adds no "&tag=".
    if (!json.empty())
        json += '}';
    return json;
}

std::string TodayEndpointUrl(std::string_view apiPrefix, const Successor& successor) {
    std::string url(apiPrefix);
    url += successor.tab;
    if (const std::string tag = TodayTagJson(successor); !tag.empty()) {
        url += "&tag=";
        AppendPercentEncoded(url, tag);
    }
    return url;
}

std::string SiteAddressError(std::string_view address, std::string_view subject) {
    if (StartsWithHttpScheme(address))
        return {};
    return std::string(subject) + " needs an address that starts with http:// or https://";
}

SiteAddresses SiteAddressesFromEnvironment(const EnvironmentLookup& environment, std::string& error) {
    SiteAddresses site;
    error.clear();
    if (!environment)
        return site;
    const struct {
        std::string_view name;
        std::string& address;
    } variables[] = {{BoardUrlVariable, site.boardUrlPrefix}, {ApiUrlVariable, site.todayApiPrefix}};
    for (const auto& variable : variables) {
        const char* value = environment(std::string(variable.name).c_str());
        // An empty variable counts as unset, as the shell's `VAR= command` intends.
        if (value == nullptr || *value == '\0')
            continue;
        if (std::string wrong = SiteAddressError(value, variable.name); !wrong.empty()) {
            // Only the first mismatch is reported. Each wrong variable keeps its default, and a
            // later valid one still applies.
            if (error.empty())
                error = std::move(wrong);
            continue;
        }
        variable.address = value;
    }
    return site;
}

} // namespace tovalen::boards
