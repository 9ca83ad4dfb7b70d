#pragma once
// Takes the raw header block of a response apart into the out-parameters that describe the response.

#include <optional>
#include <string>
#include <string_view>

namespace tovalen::http {

/// Fills the response's out-parameters from its raw header block (UTF-16 code units as ToUtf16 gives them,
/// the status line and header lines each ended by CR LF):
/// - `responseHeaders`: the block as GBK text, "Set-Cookie" in any letter case written exactly so;
/// - `statusText`: byte 10 up to the first CR LF ("200 OK"), empty when there is no CR LF from there on;
/// - `newCookies`: appended with the name=value pair of every Set-Cookie line, joined by "; " (pass it empty);
/// - `redirectLocation`: the value of the last "Location: " line; left alone when there is none;
/// - when `cookies` holds a value and `mergeCookies` is true, both `newCookies` and `cookies` end up holding
///   CookieMerge(cookies, newCookies).
void ProcessResponseHeaders(std::u16string_view headerBlock, std::string& responseHeaders, std::string& statusText,
                            std::string& newCookies, std::string& redirectLocation, std::optional<std::string>& cookies,
                            bool mergeCookies = true);

} // namespace tovalen::http
