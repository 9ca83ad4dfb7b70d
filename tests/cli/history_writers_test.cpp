// A keyword's history as the command line prints it, and the names of its formats.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/history_writers.h"
#include "support/history_snapshots.h"

namespace tovalen::cli {
namespace {

using boards::Mark;
using boards::Trend;
using history::HistoryPoint;
using testsupport::At;

// Fixes the local time zone for one test and restores the old one afterwards.
class LocalZone {
public:
    // Remembers TZ only if it was set, so the destructor can tell a zone to restore from one to
    // remove; tzset makes the C library reread TZ, since local-time conversion may otherwise keep
    // the zone it read before.
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Puts back the saved zone, or unsets TZ when none was set, then calls tzset again so later
    // tests convert in the original zone.
    ~LocalZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was unset at construction.
    std::optional<std::string> m_old;
};

TEST(HistoryFormat, PrintsOneLinePerSnapshotInEachFormat) {
    // CST-8 is a POSIX rule for UTC+8 with no summer time, so 1773617488 prints as
    // 2026-03-16T07:31:28+08:00.
    LocalZone zone("CST-8");
    // Rank 0 comes out as 置顶 in TSV and CSV and as a null rank with pinned true in JSON; the
    // missing index of the second point becomes an empty field or null.
    const std::vector<HistoryPoint> points = {
        {At(1773617488), 1, 0, Mark::None, 7904313, Trend::None},
        {At(1773618088), 1, 3, Mark::New, std::nullopt, Trend::Up},
        {At(1773618688), 26, 12, Mark::Hot, 42, Trend::Down},
    };
    // Board 26 gets a name holding a comma and double quotes: TSV prints it unchanged, while CSV
    // must quote the field and double each inner quote.
    const BoardNamer names = [](int board) { return board == 1 ? std::string("实时热点") : "电影,\"全部\""; };
    struct Case {
        OutputFormat format;
        const char* expected;
    };
    const Case cases[] = {
        {OutputFormat::Tsv, "2026-03-16T07:31:28+08:00\t实时热点\t置顶\t\t7904313\t\n"
                            "2026-03-16T07:41:28+08:00\t实时热点\t3\t新\t\tup\n"
                            "2026-03-16T07:51:28+08:00\t电影,\"全部\"\t12\t热\t42\tdown\n"},
        {OutputFormat::Csv, "time,board,rank,mark,index,trend\r\n"
                            "2026-03-16T07:31:28+08:00,实时热点,置顶,,7904313,\r\n"
                            "2026-03-16T07:41:28+08:00,实时热点,3,新,,up\r\n"
                            "2026-03-16T07:51:28+08:00,\"电影,\"\"全部\"\"\",12,热,42,down\r\n"},
        {OutputFormat::Json,
         "{\"keyword\": \"315晚会\", \"snapshots\": [\n"
         "  {\"time\": \"2026-03-16T07:31:28+08:00\", \"board\": \"实时热点\", \"boardId\": 1, \"rank\": null, "
         "\"pinned\": true, \"mark\": \"\", \"index\": 7904313, \"trend\": \"\"},\n"
         "  {\"time\": \"2026-03-16T07:41:28+08:00\", \"board\": \"实时热点\", \"boardId\": 1, \"rank\": 3, "
         "\"pinned\": false, \"mark\": \"新\", \"index\": null, \"trend\": \"up\"},\n"
         "  {\"time\": \"2026-03-16T07:51:28+08:00\", \"board\": \"电影,\\\"全部\\\"\", \"boardId\": 26, \"rank\": 12, "
         "\"pinned\": false, \"mark\": \"热\", \"index\": 42, \"trend\": \"down\"}\n"
         "]}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(FormatHistory("315晚会", points, c.format, names), c.expected);
    }
    // No snapshot: nothing, the header alone, an empty list.
    EXPECT_EQ(FormatHistory("词", {}, OutputFormat::Tsv), "");
    // With no snapshots, CSV still writes its header line and JSON an empty array, while TSV
    // writes nothing.
    EXPECT_EQ(FormatHistory("词", {}, OutputFormat::Csv), "time,board,rank,mark,index,trend\r\n");
    EXPECT_EQ(FormatHistory("词", {}, OutputFormat::Json), "{\"keyword\": \"词\", \"snapshots\": []}\n");
    // Without a namer, board 1 is named from the catalogue as category/board, not as the test
    // namer's bare 实时热点.
    EXPECT_EQ(HistoryFields(points[1])[1], "热点/实时热点") << "boards are named from the catalogue by default";
}

// Whatever the texts hold, each snapshot stays one line and the JSON stays JSON.
TEST(HistoryFormat, TextsCannotBreakTheirLines) {
    // TAB, LF, CR, backslash, quote and a control byte are each able to split a TSV line or a CSV
    // record or break JSON.
    const BoardNamer name = [](int) { return std::string("a\tb\nc\rd\\e\"\x01"); };
    const std::vector<HistoryPoint> points = {{At(0), 1, 1, Mark::None, std::nullopt, Trend::Same},
                                              {At(60), 1, 2, Mark::None, std::nullopt, Trend::Same}};
    // The fields hold the raw text; escaping is left to each format's writer.
    EXPECT_EQ(HistoryFields(points[0], name)[1], "a\tb\nc\rd\\e\"\x01");
    const std::string tsv = HistoryAsTsv(points, name);
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 2);
    // TSV spells TAB, LF, CR, backslash and byte 0x01 as escapes and leaves the quote alone, so
    // two snapshots give exactly two newlines.
    EXPECT_NE(tsv.find("\ta\\tb\\nc\\rd\\\\e\"\\x01\t1\t"), std::string::npos);
    // CSV keeps the raw characters inside one quoted field and only doubles the quote.
    EXPECT_NE(HistoryAsCsv(points, name).find(",\"a\tb\nc\rd\\e\"\"\x01\",1,"), std::string::npos);

    const std::string json = HistoryAsJson("键\"\\\n", points, name);
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 4) << "an opening line, one line per snapshot, a closing one";
    // With exceptions off, bad JSON yields a discarded value, checked on the next line instead of
    // aborting the test.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << json;
    EXPECT_EQ(document["keyword"], "键\"\\\n");
    ASSERT_EQ(document["snapshots"].size(), 2u);
    EXPECT_EQ(document["snapshots"][1]["board"], "a\tb\nc\rd\\e\"\x01");
    EXPECT_EQ(document["snapshots"][1]["rank"], 2);
    EXPECT_EQ(document["snapshots"][1]["trend"], "same");
    EXPECT_TRUE(document["snapshots"][1]["index"].is_null());
}

TEST(HistoryFormat, LocalTimeCarriesItsOffset) {
    struct Case {
        const char* zone;
        std::int64_t at;
        const char* expected;
    };
    // NST+3:30 lies three and a half hours west of UTC: 1705158780 is 15:13 UTC (23:13 at +08:00),
    // so it shows as 11:43 with a -03:30 offset that needs its minutes.
    const Case cases[] = {
        {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
        {"CST-8", 1705158780, "2024-01-13T23:13:00+08:00"},
        {"NST+3:30", 1705158780, "2024-01-13T11:43:00-03:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Made inside the loop, so each case's zone is undone before the next case sets its own.
        LocalZone zone(c.zone);
        EXPECT_EQ(LocalIsoTime(At(c.at)), c.expected);
    }
}

TEST(HistoryFormat, ReadsFormatNames) {
    EXPECT_EQ(ParseOutputFormat("tsv"), OutputFormat::Tsv);
    EXPECT_EQ(ParseOutputFormat("csv"), OutputFormat::Csv);
    EXPECT_EQ(ParseOutputFormat("json"), OutputFormat::Json);
    // Names match exactly and case-sensitively; upper case and the empty string give no format.
    EXPECT_EQ(ParseOutputFormat("TSV"), std::nullopt);
    EXPECT_EQ(ParseOutputFormat(""), std::nullopt);
}

} // namespace
} // namespace tovalen::cli
