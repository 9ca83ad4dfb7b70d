#include "http/response_headers.h"

#include <cstddef>

#include "http/code_page.h"
#include "http/cookie_helpers.h"
#include "text/gbk_text.h"

namespace tovalen::http {
namespace {

/// The status text starts after "HTTP/1.1 " (1-based byte position).
constexpr int StatusTextStart = 10;

constexpr std::string_view LocationKey = "Location: ";

} // namespace

void ProcessResponseHeaders(std::u16string_view headerBlock, std::string& responseHeaders, std::string& statusText,
                            std::string& newCookies, std::string& redirectLocation, std::optional<std::string>& cookies,
                            bool mergeCookies) {
    responseHeaders = FromUtf16(headerBlock);

    const int statusEnd = static_cast<int>(responseHeaders.size()) >= StatusTextStart
                              ? text::Search(responseHeaders, "\r\n", StatusTextStart)
                              : text::NotFound;
    statusText =
        statusEnd == text::NotFound
            ? std::string()
            : responseHeaders.substr(StatusTextStart - 1, static_cast<std::size_t>(statusEnd - StatusTextStart));

    // Cookie lines are found by their exact spelling below, so every spelling is normalised first.
    responseHeaders = text::ReplaceAll(responseHeaders, "Set-Cookie", "Set-Cookie", true);

    bool appended = false;
    for (const std::string& line : text::Split(responseHeaders, "\r\n")) {
        if (text::Search(line, "Set-Cookie") != text::NotFound) {
            // The pair ends at the first ";" that starts the attributes (path, expires ...), if any.
            const std::string pair = text::Search(line, ";") != text::NotFound
                                         ? TextBetween(line, "Set-Cookie:", ";")
                                         : text::ReplaceAll(line, "Set-Cookie:", "", true);
            newCookies += text::Trim(pair);
            newCookies += "; ";
            appended = true;
        }
        if (text::StartsWithIgnoreCase(line, LocationKey))
            redirectLocation = line.substr(LocationKey.size());
    }
    if (appended)
        newCookies.resize(newCookies.size() - 2);

    if (mergeCookies && cookies)
        newCookies = CookieMerge(*cookies, newCookies);
}

} // namespace tovalen::http
