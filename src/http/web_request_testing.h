#pragma once
// Test-only entry point: the same request, but trusting one extra certificate authority. Only test programs
// include this header; nothing a user or the environment can set reaches it.

#include <string>

#include "http/web_request.h"

namespace tovalen::http::testing {

/// WebRequest that verifies the server's certificate against the PEM file `caFile` (a test CA on loopback)
/// instead of the system's store. Verification itself stays on.
std::string WebRequestTrustingCa(const std::string& caFile, const std::string& url, WebRequestOptions& options,
                                 WebRequestResult& result);

} // namespace tovalen::http::testing
