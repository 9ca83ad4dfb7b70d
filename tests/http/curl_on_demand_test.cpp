// libcurl is opened by the first call of one of its functions, and each call reaches the real function
// with its arguments intact, whatever their kind.

#include <string>

#include <curl/curl.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "support/http_test_server.h"

namespace {

using tovalen::testsupport::HttpTestServer;

bool LibcurlIsLoaded() {
    void* library = dlopen(TOVALEN_LIBCURL_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library); // only drops the reference NOLOAD took
    return library != nullptr;
}

std::size_t Append(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// First in this program: nothing has called libcurl yet, so the program starts without it.
TEST(CurlOnDemand, OpenedByTheFirstCall) {
    ASSERT_FALSE(LibcurlIsLoaded());
    const std::string version = curl_version();
    EXPECT_EQ(version.rfind("libcurl/", 0), 0u) << version;
    EXPECT_TRUE(LibcurlIsLoaded());
}

// Each kind of option argument (long, object pointer, function pointer, curl_off_t) and of information
// (a pointer to fill) arrives as it was given.
TEST(CurlOnDemand, ArgumentsOfEveryKindArrive) {
    HttpTestServer server;
    server.Routes().Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1000, 'x'), "text/html");
    });
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    std::string body;
    int marker = 0;
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, server.Url("/page").c_str()), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_PROXY, ""), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_PRIVATE, &marker), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    EXPECT_EQ(body, std::string(1000, 'x'));
    long status = 0;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), CURLE_OK);
    EXPECT_EQ(status, 200);
    void* privateData = nullptr;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_PRIVATE, &privateData), CURLE_OK);
    EXPECT_EQ(privateData, &marker);

    // A curl_off_t limit below the body's size: the transfer stops on it.
    body.clear();
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(999)), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_FILESIZE_EXCEEDED);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(1000)), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    EXPECT_STREQ(curl_easy_strerror(CURLE_FILESIZE_EXCEEDED), "Maximum file size exceeded");
    curl_easy_cleanup(curl);
}

} // namespace
