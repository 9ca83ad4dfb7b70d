/*
 * Checks ProcessResponseHeaders, which takes a header block in UTF-16 and fills the header text,
 * status text, new cookies and redirect location, and may merge the new cookies into a caller's
 * cookie list. The Parse helper converts each GBK test block with ToUtf16 and gathers every output
 * in one Parsed value, so each case compares only what it cares about. Fields preset to Untouched
 * show which outputs a block leaves alone.
 */
#include "http/response_headers.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "http/code_page.h"

namespace tovalen::http {
namespace {

// Preset in statusText and redirectLocation. Every case below replaces statusText, even with an
// empty text, while redirectLocation keeps this value unless a Location line is found.
constexpr const char* Untouched = "caller's value";

struct Parsed {
    std::string responseHeaders;
    std::string statusText = Untouched;
    std::string newCookies;
    std::string redirectLocation = Untouched;
    // nullopt stands for no cookie list passed; a value is the caller's list, which a merge
    // rewrites.
    std::optional<std::string> cookies;
};

Parsed Parse(const std::string& block, std::optional<std::string> cookies = std::nullopt, bool mergeCookies = true) {
    Parsed parsed;
    parsed.cookies = std::move(cookies);
    ProcessResponseHeaders(ToUtf16(block), parsed.responseHeaders, parsed.statusText, parsed.newCookies,
                           parsed.redirectLocation, parsed.cookies, mergeCookies);
    return parsed;
}

TEST(ProcessResponseHeaders, StatusCookiesAndLocation) {
    struct Case {
        const char* name;
        std::string block;
        std::string statusText;
        std::string newCookies;
        std::string redirectLocation;
    };
    // Set-Cookie lines match in any letter case and keep only the text before the first ';'. A
    // Location line counts only as "Location: " with its space, at a line start, and a later one
    // replaces an earlier one. Without a CR LF after the status line, the status text comes back
    // empty.
    const Case cases[] = {
        {"two cookies, attributes cut", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n",
         "200 OK", "a=1; b=2", Untouched},
        {"no cookies", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "200 OK", "", Untouched},
        {"any letter case is a cookie line", "HTTP/1.1 200 OK\r\nset-cookie: x=1\r\nSET-COOKIE:y=2;Path=/\r\n\r\n",
         "200 OK", "x=1; y=2", Untouched},
        {"error status", "HTTP/1.1 404 Not Found\r\n\r\n", "404 Not Found", "", Untouched},
        {"status without reason", "HTTP/1.1 204\r\n\r\n", "204", "", Untouched},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n", "302 Found", "", "/next"},
        {"the last Location wins", "HTTP/1.1 302 Found\r\nLocation: /a\r\nlocation: /b\r\n\r\n", "302 Found", "", "/b"},
        {"Location needs its space and the line start",
         "HTTP/1.1 200 OK\r\nLocation:/a\r\nContent-Location: /b\r\n\r\n", "200 OK", "", Untouched},
        {"no CR LF after the status line", "HTTP/1.1 200 OK", "", "", Untouched},
        {"block shorter than the status position", "HTTP/1.1", "", "", Untouched},
        {"empty block", "", "", "", Untouched},
        {"only ASCII and full-width spaces are trimmed",
         "HTTP/1.1 200 OK\r\nSet-Cookie:\xA1\xA1k=v \xA1\xA1\r\nSet-Cookie:\tt=1\r\n\r\n", "200 OK", "k=v; \tt=1",
         Untouched},
        {"a pair that is empty still counts", "HTTP/1.1 200 OK\r\nSet-Cookie: ;x\r\nSet-Cookie: c=3\r\n\r\n", "200 OK",
         "; c=3", Untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(c.block);
        EXPECT_EQ(parsed.statusText, c.statusText);
        EXPECT_EQ(parsed.newCookies, c.newCookies);
        EXPECT_EQ(parsed.redirectLocation, c.redirectLocation);
        // No list was passed, so none appears.
        EXPECT_FALSE(parsed.cookies.has_value());
    }
}

TEST(ProcessResponseHeaders, HeaderTextIsTheBlockWithCookieNamesNormalised) {
    // GBK text in a header survives the trip through UTF-16; "Set-Cookie" is written one way everywhere.
    const std::string block = "HTTP/1.1 200 OK\r\nset-COOKIE: x=1\r\nX-Name: \xC4\xE3\xBA\xC3\r\n\r\n";
    // Only the Set-Cookie name is rewritten; the rest, GBK bytes included, comes back as it went
    // in.
    EXPECT_EQ(Parse(block).responseHeaders, "HTTP/1.1 200 OK\r\nSet-Cookie: x=1\r\nX-Name: \xC4\xE3\xBA\xC3\r\n\r\n");
}

TEST(ProcessResponseHeaders, CookiesAreMergedOnlyWhenPassedAndWanted) {
    const std::string block = "HTTP/1.1 200 OK\r\nSet-Cookie: b=5; path=/\r\nSet-Cookie: c=deleted\r\n\r\n";
    struct Case {
        const char* name;
        std::optional<std::string> cookies;
        bool merge;
        std::string newCookies;
        std::optional<std::string> cookiesAfter;
    };
    // When merged, newCookies and the list both become the merge, with deleted pairs out and fresh
    // pairs first; when not, newCookies keeps every fresh pair, deleted included. An empty string
    // is still a passed list, so c=deleted is dropped and the result is "b=5".
    const Case cases[] = {
        {"merged into both", std::string("a=1; b=2; c=3"), true, "b=5; a=1", std::string("b=5; a=1")},
        {"merge declined", std::string("a=1; b=2"), false, "b=5; c=deleted", std::string("a=1; b=2")},
        {"omitted cookies never merge", std::nullopt, true, "b=5; c=deleted", std::nullopt},
        {"empty cookies count as passed", std::string(), true, "b=5", std::string("b=5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(block, c.cookies, c.merge);
        EXPECT_EQ(parsed.newCookies, c.newCookies);
        EXPECT_EQ(parsed.cookies, c.cookiesAfter);
    }
}

// The zero code unit ends the block: the header text stops before it, and the later Set-Cookie
// line is never read.
TEST(ProcessResponseHeaders, StopsAtAZeroCodeUnit) {
    std::u16string block = u"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n";
    block += u'\0';
    block += u"Set-Cookie: b=2\r\n\r\n";
    std::string headers, status, cookies, location;
    std::optional<std::string> passed;
    ProcessResponseHeaders(block, headers, status, cookies, location, passed, true);
    EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n");
    EXPECT_EQ(cookies, "a=1");
}

TEST(ProcessResponseHeaders, ThousandsOfCookieLines) {
    std::string block = "HTTP/1.1 200 OK\r\n";
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        block += "Set-Cookie: k" + std::to_string(i) + "=v; path=/\r\n";
        expected += (i ? "; k" : "k") + std::to_string(i) + "=v";
    }
    block += "\r\n";
    // k0=old gives way to the fresh k0=v, and z=1, whose name no fresh pair has, goes after all
    // 5000 fresh pairs.
    const Parsed parsed = Parse(block, std::string("k0=old; z=1"));
    EXPECT_EQ(parsed.newCookies, expected + "; z=1");
    EXPECT_EQ(parsed.cookies, expected + "; z=1");
}

} // namespace
} // namespace tovalen::http
