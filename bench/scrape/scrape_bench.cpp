// Both scrapers, as a refresh runs them, over board pages; a report list that does nothing, so the figure
// is the scraping alone. Compare with scrape_patterns.js (V8) and scrape_patterns.py (Python re), which
// run the same decisions over the same pages; scrape_side_by_side.sh runs all three in turn.
//
// ScrapeBoth/<page>/new_thread  both scrapers on a thread started for the page, as every refresh runs them
// ScrapeBoth/<page>/warm        both scrapers again and again on one thread
// FourPatterns/<page>           RegexObject alone: all four patterns over the whole page
// FourPatterns/<page>/shared    the same with the patterns compiled once for the process

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>

#include "regex/regex_object.h"
#include "scrape/board_page_scraper.h"
#include "scrape/board_patterns.h"
#include "support/hostile_page.h"
#include "support/pages.h"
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

struct Scraped {
    int rows = 0;
    int spans = 0;
};

// What a refresh runs: ScrapeRankingRows and ScrapeTrends, with one pass for the lines both look at.
Scraped ScrapePage(const std::string& page) {
    NullReportList list;
    const scrape::BoardPageCounts counts = scrape::ScrapeBoardPage(page, list);
    return {counts.rows, counts.trendSpans};
}

void ScrapeBothWarm(benchmark::State& state, const PagePair& pages) {
    Scraped scraped;
    bool flip = false;
    for (auto _ : state) {
        scraped = ScrapePage(flip ? pages.b : pages.a);
        flip = !flip;
    }
    state.counters["rows"] = scraped.rows;
    state.counters["spans"] = scraped.spans;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pages.a.size()));
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each page is scraped on a thread of its own, started for it, as a refresh worker does: whatever the
// engine keeps per thread is not there yet. The thread first copies the page, as its download would have
// written it, and the time is taken from just before the first scraper to just after the second; starting
// and joining the thread is not scraping and is shown apart (start_join_us, its mean wall time).
void ScrapeBothNewThread(benchmark::State& state, const PagePair& pages) {
    using Clock = std::chrono::steady_clock;
    Scraped scraped;
    double threadCpu = 0;
    double startJoin = 0;
    bool flip = false;
    for (auto _ : state) {
        const std::string& source = flip ? pages.b : pages.a;
        flip = !flip;
        double inThread = 0;
        double seconds = 0;
        const Clock::time_point outerStart = Clock::now();
        std::thread([&] {
            const Clock::time_point threadStart = Clock::now();
            const std::string page = source;
            const double cpuStart = ThreadCpuSeconds();
            const Clock::time_point start = Clock::now();
            scraped = ScrapePage(page);
            const Clock::time_point end = Clock::now();
            threadCpu += ThreadCpuSeconds() - cpuStart;
            seconds = std::chrono::duration<double>(end - start).count();
            inThread = std::chrono::duration<double>(end - threadStart).count();
        }).join();
        startJoin += std::chrono::duration<double>(Clock::now() - outerStart).count() - inThread;
        state.SetIterationTime(seconds);
    }
    const auto perRun = [&](double total) {
        return benchmark::Counter(total * 1e6 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)));
    };
    state.counters["rows"] = scraped.rows;
    state.counters["spans"] = scraped.spans;
    state.counters["thread_cpu_us"] = perRun(threadCpu);
    state.counters["start_join_us"] = perRun(startJoin);
}

// The four patterns alone, as the peers' four-pattern figure runs them: every match and its groups.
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

// The same with the patterns compiled once for the process, as the scrapers run them (code unit by code unit).
void FourSharedPatterns(benchmark::State& state, const PagePair& pages) {
    static const regex::SharedPattern* const patterns[] = {
        new regex::SharedPattern(scrape::RowPattern1, false, false, true),
        new regex::SharedPattern(scrape::RowPattern2, false, false, true),
        new regex::SharedPattern(scrape::RowPattern3, false, false, true),
        new regex::SharedPattern(scrape::TrendPattern, false, false, true),
    };
    bool flip = false;
    for (auto _ : state) {
        const std::string& page = flip ? pages.b : pages.a;
        flip = !flip;
        const regex::Subject subject(page);
        for (const regex::SharedPattern* pattern : patterns) {
            regex::RegexObject re;
            re.Create(*pattern, subject);
            for (int i = 1, n = re.GetMatchCount(); i <= n; ++i)
                for (int j = 1; j <= re.GetSubMatchCount(); ++j)
                    benchmark::DoNotOptimize(re.GetSubMatchText(i, j));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pages.a.size()));
}

void Register(const std::string& name, std::string page, bool fourPatterns = true) {
    auto* pages = new PagePair{page + " ", std::move(page)}; // lives until the process ends
    benchmark::RegisterBenchmark(("ScrapeBoth/" + name + "/new_thread").c_str(), ScrapeBothNewThread, std::cref(*pages))
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ScrapeBoth/" + name + "/warm").c_str(), ScrapeBothWarm, std::cref(*pages))
        ->Unit(benchmark::kMicrosecond);
    if (!fourPatterns)
        return;
    benchmark::RegisterBenchmark(("FourPatterns/" + name).c_str(), FourPatterns, std::cref(*pages))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("FourPatterns/" + name + "/shared").c_str(), FourSharedPatterns, std::cref(*pages))
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    Register("board-realistic.html", testsupport::FixturePage("board-realistic.html"));
    // Each page as the download hands it over: a page whose meta tag declares UTF-8 is converted to GBK; the
    // category page's meta says gb2312 (its bytes are UTF-8), so it stays as it came.
    const std::pair<const char*, bool> shared[] = {
        {"buzz-b1-realtime.html", false},
        {"buzz-b26-films-utf8-crlf.html", true},
        {"top-home.html", false},
        {"category-c1-films-utf8-crlf.html", false},
    };
    for (const auto& [file, utf8] : shared) {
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
