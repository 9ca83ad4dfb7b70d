#pragma once
// The method of each hop of a request: the caller's choice, what a redirect turns it into, and how libcurl is
// told.

#include <string>

#include <curl/curl.h>

namespace tovalen::http {

/// The index of POST in WebRequestOptions::method.
inline constexpr int PostMethodIndex = 1;

/// The method of one hop. A body goes with every method but HEAD.
struct RequestMethod {
    std::string verb;
    bool sendBody = false;

    /// A body with a verb other than POST, which libcurl would give a form Content-Type of its own.
    bool BodyWithoutPost() const { return sendBody && verb != "POST"; }
};

/// The method of WebRequestOptions::method (0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE,
/// 7 CONNECT, anything else GET), sending `postData` when there is any.
RequestMethod MethodOf(int index, const std::string& postData);

/// The method of the hop that follows a redirect with `statusCode`: a 303 turns everything but HEAD into a
/// GET, a 301 or 302 turns a POST into one; the GET sends no body.
RequestMethod MethodAfterRedirect(const RequestMethod& method, int statusCode);

/// Sets the handle up for `method`, with `body` when the method sends one; false when libcurl refuses.
bool SetMethod(CURL* handle, const RequestMethod& method, const std::string& body);

} // namespace tovalen::http
