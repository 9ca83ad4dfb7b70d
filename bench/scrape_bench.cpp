// Both scrapers, as a refresh runs them, over board pages; a report list that does nothing, so the figure
// is the scraping alone. Compare with scrape_patterns.js (V8) and scrape_patterns.py (Python re).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "hostile_page.h"
#include "page_files.h"
#include "regex/regex_object.h"
#include "scrape/board_patterns.h"
#include "scrape/ranking_rows_scraper.h"
#include "scrape/trend_scraper.h"
#include "text/gbk_text.h"

namespace {

using namespace tovalen;

class NullReportList : public scrape::ReportList {
public:
    int AppendRow() override { return rows++; }
    void SetCellText(int, int, const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
    void SetCellColour(int, int, listcolour::ColorRef) override {}
    void SuspendRedraw() override {}
    void ResumeRedraw() override {}
    bool SetClipboardText(const std::string&) override { return true; }
    void ShowErrorMessage(const std::string&, const std::string&) override {}
    int rows = 0;
};

// Two copies of the page that differ in one trailing space, used in turn: a page is then decoded anew
// for every refresh, as a new download would be, and not served from the engine's last-subject cache.
struct PagePair {
    std::string a;
    std::string b;
};

void ScrapeBoth(benchmark::State& state, const PagePair& pages) {
    int rows = 0;
    int spans = 0;
    bool flip = false;
    for (auto _ : state) {
        NullReportList list;
        const std::string& page = flip ? pages.b : pages.a;
        flip = !flip;
        rows = scrape::ScrapeRankingRows(page, list);
        spans = scrape::ScrapeTrends(page, list);
    }
    state.counters["rows"] = rows;
    state.counters["spans"] = spans;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pages.a.size()));
}

// The four patterns alone, as the V8 and Python scripts run them: every match and its groups.
void FourPatterns(benchmark::State& state, const PagePair& pages) {
    bool flip = false;
    for (auto _ : state) {
        const std::string& page = flip ? pages.b : pages.a;
        flip = !flip;
        for (const std::string* pattern :
             {&scrape::RowPattern1, &scrape::RowPattern2, &scrape::RowPattern3, &scrape::TrendPattern}) {
            regex::RegexObject re;
            re.Create(*pattern, page, false, false, true, true);
            for (int i = 1, n = re.GetMatchCount(); i <= n; ++i)
                for (int j = 1; j <= re.GetSubMatchCount(); ++j)
                    benchmark::DoNotOptimize(re.GetSubMatchText(i, j));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pages.a.size()));
}

void Register(const std::string& name, std::string page) {
    auto* pages = new PagePair{page + " ", std::move(page)}; // lives until the process ends
    benchmark::RegisterBenchmark(("ScrapeBoth/" + name).c_str(), ScrapeBoth, std::cref(*pages))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("FourPatterns/" + name).c_str(), FourPatterns, std::cref(*pages))
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    Register("fixture-realistic", testsupport::FixturePage("board-realistic.html"));
    const std::pair<const char*, bool> shared[] = {
        {"buzz-b1-realtime.html", false},
        {"top-home.html", false},
        {"buzz-b26-films-utf8-crlf.html", true},
    };
    for (const auto& [file, utf8] : shared) {
        // The download converts a page that declares another charset into GBK; so does the benchmark.
        if (std::optional<std::string> page = testsupport::ReadSharedPage(file))
            Register(file, utf8 ? text::Gbk(*page) : *page);
    }
    Register("hostile-10MB", testsupport::HostilePage());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
