/*
 * Checks how the today endpoint address is built from a Successor. The tab is appended to the
 * given prefix. When the successor names a category or a country, a tag parameter follows. It
 * holds those filters as JSON, category before country, percent-encoded as UTF-8 bytes, with only
 * ASCII letters, digits and "-._~" left as they are. TodayTagJson gives the JSON alone, empty for
 * a whole list, which then gets no tag parameter.
 */
#include "boards/site_addresses.h"

#include <string>

#include <gtest/gtest.h>

namespace tovalen::boards {
namespace {

// Today's endpoint is asked for a filtered list with the `tag` its board page takes: the filters as JSON,
// percent-encoded as UTF-8.
TEST(SiteAddresses, TodayEndpointNamesTheFilters) {
    const std::string prefix = "https://top.baidu.com/api/board?platform=pc&tab=";
    struct Case {
        const char* name;
        Successor successor;
        std::string tagJson;
        std::string url;
    };
    // A space becomes %20, not "+", and "/" is encoded too, so the whole JSON is one query value.
    const Case cases[] = {
        {"whole list", SuccessorOf(1), "", prefix + "realtime"},
        {"category", SuccessorOf(338), R"({"category":"爱情"})",
         prefix + "movie&tag=%7B%22category%22%3A%22%E7%88%B1%E6%83%85%22%7D"},
        {"country", SuccessorOf(453), R"({"country":"韩国"})",
         prefix + "teleplay&tag=%7B%22country%22%3A%22%E9%9F%A9%E5%9B%BD%22%7D"},
        {"ASCII letters stay", SuccessorOf(1549), R"({"category":"MPV"})",
         prefix + "car&tag=%7B%22category%22%3A%22MPV%22%7D"},
        {"both", Successor{"teleplay", "古装", "中国香港"}, R"({"category":"古装","country":"中国香港"})",
         prefix + "teleplay&tag=%7B%22category%22%3A%22%E5%8F%A4%E8%A3%85%22%2C%22country%22%3A%22%E4%B8%AD%E5%9B%BD"
                  "%E9%A6%99%E6%B8%AF%22%7D"},
        {"unreserved characters", Successor{"x", "a-b.c_d~e f/g"}, R"({"category":"a-b.c_d~e f/g"})",
         prefix + "x&tag=%7B%22category%22%3A%22a-b.c_d~e%20f%2Fg%22%7D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodayTagJson(c.successor), c.tagJson);
        EXPECT_EQ(TodayEndpointUrl(prefix, c.successor), c.url);
    }
    // The prefix is used exactly as given; SuccessorOf(7) has no filters, so only its tab is
    // appended.
    EXPECT_EQ(TodayEndpointUrl("http://127.0.0.1:8080/api?tab=", SuccessorOf(7)),
              "http://127.0.0.1:8080/api?tab=novel");
}

} // namespace
} // namespace tovalen::boards
