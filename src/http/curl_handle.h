#pragma once
// libcurl set up once for the process, its handles owned, and an option set with a yes or no answer.

#include <memory>

#include <curl/curl.h>

namespace tovalen::http {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMultiHandle = std::unique_ptr<CURLM, CurlMultiDeleter>;

/// Initialises libcurl on the first call (opening it); false when it cannot start. Safe on any thread.
bool CurlReady();

/// Sets one option of an easy handle; false when libcurl refuses it.
template <typename T> bool Set(CURL* handle, CURLoption option, T value) {
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

} // namespace tovalen::http
