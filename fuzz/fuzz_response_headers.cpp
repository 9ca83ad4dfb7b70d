// ProcessResponseHeaders on header blocks of any shape, with and without the cookies that were sent.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "http/code_page.h"
#include "http/cookie_helpers.h"
#include "http/response_headers.h"
#include "text/gbk_text.h"

namespace {

using namespace tovalen;

// The header block from the rest of the input, in one of three readings chosen by `mode`.
std::u16string HeaderBlock(std::string_view bytes, unsigned mode) {
    std::u16string block;
    switch (mode % 3) {
    case 0: // raw UTF-16LE code units, as the connection could deliver them
        for (std::size_t k = 0; k + 1 < bytes.size(); k += 2)
            block.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) |
                                                  static_cast<unsigned char>(bytes[k + 1]) << 8));
        break;
    case 1: // GBK text, converted as the request converts it
        block = http::ToUtf16(bytes);
        break;
    default: // one code unit per byte
        for (const char c : bytes)
            block.push_back(static_cast<unsigned char>(c));
        break;
    }
    return block;
}

// Whether a cookie line of the normalised header text yields an empty pair: the only way the joined pairs
// can end in "; " once the final "; " is removed.
bool HasEmptyCookiePair(const std::string& responseHeaders) {
    for (const std::string& line : text::Split(responseHeaders, "\r\n")) {
        if (text::Search(line, "Set-Cookie") == text::NotFound)
            continue;
        const std::string pair = text::Search(line, ";") != text::NotFound
                                     ? http::TextBetween(line, "Set-Cookie:", ";")
                                     : text::ReplaceAll(line, "Set-Cookie:", "", true);
        if (text::Trim(pair).empty())
            return true;
    }
    return false;
}

// Whether a cookie text, read as the merge reads it, holds an empty pair.
bool HasEmptyItem(std::string_view cookieText) {
    const std::vector<std::string> items = text::Split(text::RemoveAllSpaces(cookieText), ";");
    return std::find(items.begin(), items.end(), std::string()) != items.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovalen::fuzz::FuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    const bool passCookies = flags & 1;
    const bool mergeCookies = flags & 2;
    const std::string_view sentCookies = input.Text();
    const std::u16string block = HeaderBlock(input.Rest(), flags >> 2);

    std::string responseHeaders = "old headers";
    std::string statusText = "old status";
    std::string newCookies;
    const std::string oldLocation = "old location";
    std::string redirectLocation = oldLocation;
    std::optional<std::string> cookies;
    if (passCookies)
        cookies.emplace(sentCookies);
    http::ProcessResponseHeaders(block, responseHeaders, statusText, newCookies, redirectLocation, cookies,
                                 mergeCookies);

    const std::string plain = http::FromUtf16(block);
    // Only the letter case of "Set-Cookie" changes.
    TOVALEN_FUZZ_CHECK(responseHeaders.size() == plain.size());
    TOVALEN_FUZZ_CHECK(text::ReplaceAll(plain, "Set-Cookie", "Set-Cookie", true) == responseHeaders);

    TOVALEN_FUZZ_CHECK(statusText.find("\r\n") == std::string::npos);
    if (!statusText.empty())
        TOVALEN_FUZZ_CHECK(plain.size() >= 9 && std::string_view(plain).substr(9).starts_with(statusText));
    TOVALEN_FUZZ_CHECK(redirectLocation.find("\r\n") == std::string::npos);
    if (redirectLocation != oldLocation)
        TOVALEN_FUZZ_CHECK(text::Search(responseHeaders, "Location: " + redirectLocation, 1, true) != text::NotFound);

    if (passCookies && mergeCookies) {
        // The pairs of the response, as the same call without a merge gives them.
        std::string headers, status, fresh, location;
        std::optional<std::string> none;
        http::ProcessResponseHeaders(block, headers, status, fresh, location, none, false);
        TOVALEN_FUZZ_CHECK(cookies.has_value() && *cookies == newCookies);
        std::string sent(sentCookies);
        TOVALEN_FUZZ_CHECK(http::CookieMerge(sent, fresh) == newCookies);
        // Joined pairs end in "; " only when an empty pair was merged.
        TOVALEN_FUZZ_CHECK(!newCookies.ends_with("; ") || HasEmptyItem(sentCookies) || HasEmptyItem(fresh));
    } else {
        TOVALEN_FUZZ_CHECK(cookies.has_value() == passCookies);
        if (passCookies)
            TOVALEN_FUZZ_CHECK(*cookies == sentCookies);
        TOVALEN_FUZZ_CHECK(!newCookies.ends_with("; ") || HasEmptyCookiePair(responseHeaders));
    }
    return 0;
}
