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

} // namespace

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
            if (error.empty())
                error = std::move(wrong);
            continue;
        }
        variable.address = value;
    }
    return site;
}

} // namespace tovalen::boards
