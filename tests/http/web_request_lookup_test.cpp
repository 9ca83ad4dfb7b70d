// A name lookup that takes seconds neither holds up a request's time-out nor its stop: libcurl leaves the lookup
// to finish on its resolver thread instead of waiting for it. The slow lookup is this program's own
// getaddrinfo, which stands in for a name server that takes its time (the program exports it, so libcurl's
// resolver thread calls it rather than the C library's); every other name goes to the real lookup. The bounds
// are margins well short of the lookup's five seconds.

#include "http/web_request.h"

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netdb.h>

#include "http/failure_texts.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view SlowName = "slow-lookup.invalid";
constexpr auto LookupTime = 5s;

} // namespace

extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** result) {
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (name && name == SlowName) {
        std::this_thread::sleep_for(LookupTime);
        return EAI_NONAME;
    }
    return real ? real(name, service, hints, result) : EAI_SYSTEM;
}

namespace tovalen::http {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds Since(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration_cast<milliseconds>(end - start);
}

const std::string SlowUrl = "http://" + std::string(SlowName) + "/";

TEST(WebRequestLookup, TimeoutEndsASlowLookup) {
    WebRequestOptions options;
    options.timeoutSeconds = 1;
    WebRequestResult result;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(WebRequest(SlowUrl, options, result), "");
    const milliseconds elapsed = Since(start);
    EXPECT_EQ(result.statusText, SendFailed);
    EXPECT_GE(elapsed, 1s) << "the lookup has to last the whole time-out";
    EXPECT_LT(elapsed, 3s);
}

TEST(WebRequestLookup, StopEndsASlowLookup) {
    std::stop_source source;
    WebRequestOptions options;
    options.stop = source.get_token();
    WebRequestResult result;
    Clock::time_point stopAt;
    std::thread stopper([&source, &stopAt] {
        std::this_thread::sleep_for(300ms);
        stopAt = Clock::now();
        source.request_stop();
    });
    EXPECT_EQ(WebRequest(SlowUrl, options, result), "");
    const Clock::time_point returned = Clock::now();
    stopper.join();
    EXPECT_EQ(result.statusText, SendFailed);
    EXPECT_GE(Since(stopAt, returned), 0ms) << "ended by itself before the stop";
    EXPECT_LT(Since(stopAt, returned), 1s);
}

} // namespace
} // namespace tovalen::http
