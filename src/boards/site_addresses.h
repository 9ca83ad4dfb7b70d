#pragma once
// Where the boards are fetched from, and the environment variables that point both programs elsewhere (a
// mirror, a test server).

#include <functional>
#include <string>
#include <string_view>

#include "boards/board_catalogue.h"

namespace tovalen::boards {

/// Where the boards are fetched from. The defaults are the real site; tests and mirrors override them.
struct SiteAddresses {
    std::string boardUrlPrefix = "http://top.baidu.com/buzz?b=";
    std::string todayApiPrefix = "https://top.baidu.com/api/board?platform=pc&tab=";
};

/// The `tag` value that narrows a list of today's site to the successor's filters, as JSON: {"category":"爱情"},
/// {"country":"韩国"}, both when both are set; "" for a successor without filters.
std::string TodayTagJson(const Successor& successor);

/// The address of today's endpoint for the successor: `apiPrefix` followed by its tab and, for a filtered
/// list, "&tag=" and TodayTagJson percent-encoded as UTF-8 (every byte but A-Z a-z 0-9 - . _ ~).
std::string TodayEndpointUrl(std::string_view apiPrefix, const Successor& successor);

/// The environment variables that override the two addresses.
inline constexpr std::string_view BoardUrlVariable = "TOVALEN_BOARD_URL";
inline constexpr std::string_view ApiUrlVariable = "TOVALEN_API_URL";

/// Returns the value of an environment variable, or null when it is not set (std::getenv's contract).
using EnvironmentLookup = std::function<const char*(const char* name)>;

/// What is wrong with `address` as a site address, naming `subject` (an option or a variable) and never the
/// address itself; "" when it starts with http:// or https:// (in any case) and has more after that.
std::string SiteAddressError(std::string_view address, std::string_view subject);

/// The site addresses with TOVALEN_BOARD_URL and TOVALEN_API_URL over the defaults; an empty variable counts
/// as unset. `error` says what is wrong with the first variable that does not fit ("" when none), whose
/// address then keeps its default.
SiteAddresses SiteAddressesFromEnvironment(const EnvironmentLookup& environment, std::string& error);

} // namespace tovalen::boards
