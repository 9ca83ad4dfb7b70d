#pragma once
// The ways a request fails, one per step, and the texts that statusText carries for them.

#include <string>

namespace tovalen::http {

/// The failures a request reports, one per step, in the order of the failure texts.
enum class Failure {
    Platform,    // 700
    Address,     // 701
    Session,     // 702
    Connection,  // 703
    Request,     // 704
    Timeouts,    // 705
    Credentials, // 707
    Cookies,     // 708
    Redirects,   // 709
    Headers,     // 710
    Send,        // 711
    Receive,     // 712
    Read,        // 713
};

/// The failure's text in GBK, "700 ..." to "713 ...".
const std::string& FailureText(Failure failure);

} // namespace tovalen::http
