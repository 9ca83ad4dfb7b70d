#include "http/curl_handle.h"

namespace tovalen::http {

bool CurlReady() {
    // Once per process and thread-safe (a function-local static); never cleaned up, as other users may share it.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

} // namespace tovalen::http
