/*
 * Picks a verb from a method index, decides whether the body goes out, rewrites the method after a
 * redirect, and sets a handle's options for it.
 */
#include "http/request_method.h"

#include <array>
#include <cstddef>

#include "http/curl_handle.h"

namespace tovalen::http {
namespace {

constexpr std::array<const char*, 8> Verbs = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};

} // namespace

RequestMethod MethodOf(int index, const std::string& postData) {
    // An index outside 0 to 7 falls back to GET, so index 9 gives GET.
    RequestMethod method{
        Verbs[index >= 0 && index < static_cast<int>(Verbs.size()) ? static_cast<std::size_t>(index) : 0], false};
    method.sendBody = !postData.empty() && method.verb != "HEAD";
    return method;
}

RequestMethod MethodAfterRedirect(const RequestMethod& method, int statusCode) {
    // A 303 turns any verb but HEAD into a bodiless GET. A 301 or 302 does so only for POST. A 307
    // keeps POST and its body.
    if (statusCode == 303 ? method.verb != "HEAD" : statusCode <= 302 && method.verb == "POST")
        return RequestMethod{"GET", false};
    return method;
}

bool SetMethod(CURL* handle, const RequestMethod& method, const std::string& body) {
    // Options left by an earlier hop are cleared first.
    bool ok = Set(handle, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr)) &&
              Set(handle, CURLOPT_NOBODY, 0L) && Set(handle, CURLOPT_HTTPGET, 1L);
    if (method.verb == "HEAD")
        return ok && Set(handle, CURLOPT_NOBODY, 1L); // a HEAD sent as a custom verb waits for a body
    // A POST without data sends an empty body of size 0. Any other verb with a body goes out as a
    // POST that the custom verb below renames.
    if (method.verb == "POST" || method.sendBody)
        ok = ok && Set(handle, CURLOPT_POST, 1L) &&
             Set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(method.sendBody ? body.size() : 0)) &&
             Set(handle, CURLOPT_POSTFIELDS, body.c_str());
    if (method.verb != "GET" && method.verb != "POST")
        ok = ok && Set(handle, CURLOPT_CUSTOMREQUEST, method.verb.c_str());
    else if (method.verb == "GET" && method.sendBody)
        ok = ok && Set(handle, CURLOPT_CUSTOMREQUEST, "GET");
    return ok;
}

} // namespace tovalen::http
