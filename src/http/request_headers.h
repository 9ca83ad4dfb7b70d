#pragma once
// The request's header lines: the default block that the caller's lines override, one line per name, and
// libcurl's header list for each hop.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "http/web_request.h"

namespace tovalen::http {

/// The spaces and tabs around a header line's name or value taken off.
std::string_view TrimBlanks(std::string_view text);

/// The caller's header lines followed by each default line whose key the block does not hold yet (found
/// anywhere in it): User-Agent, Accept, Accept-Encoding, Accept-Language, a form Content-Type for POST,
/// Cache-Control, and the caller's cookies as a Cookie line.
std::string BuildHeaderBlock(const WebRequestOptions& options);

/// One header line and its name.
struct HeaderLine {
    std::string name;
    std::string line;
};

/// The block's lines, one per header name (the last line of a name wins, at the place of the first). Any line
/// break ends a line, so no text inside the block can smuggle a raw line break onto the wire; lines without a
/// name and a colon are dropped.
std::vector<HeaderLine> MergeHeaderLines(std::string_view block);

/// The value of the Cookie line, taken out of `lines` when it is not empty; empty when there is none.
std::string TakeCookieLine(std::vector<HeaderLine>& lines);

struct CurlSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, CurlSlistDeleter>;

/// libcurl's header list for one hop. A hop to another origin carries no Host, Authorization or Cookie line
/// of the caller. Empty "Name:" lines switch off what libcurl would add by itself: its "Accept: */*", the
/// "Expect: 100-continue" that would stall a large body, and its form Content-Type for a body of a method
/// other than POST. False when libcurl runs out of memory.
bool BuildHeaderList(const std::vector<HeaderLine>& lines, bool sameOrigin, bool bodyWithoutPost, HeaderList& list);

} // namespace tovalen::http
