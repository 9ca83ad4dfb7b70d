// The GBK codec, the text rules and the charset stage over real pages: the fixed costs under every scrape.

#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "http/code_page.h"
#include "regex/regex_object.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"

namespace {

using namespace tovalen;

std::string ReadPage(const char* name) {
    std::ifstream file(std::string(TOVALEN_SHARED_PAGES) + "/" + name, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
}

const std::string& RealTimePage() {
    static const std::string page = ReadPage("buzz-b1-realtime.html");
    return page;
}

// 100 KB of Chinese text: every character takes the table path.
const std::string& ChinesePage() {
    static const std::string page = [] {
        std::string text;
        const std::string line = text::Gbk("中国女排零封美国，今日热点排行榜搜索风云榜");
        while (text.size() < 100'000)
            text += line;
        return text;
    }();
    return page;
}

bool SkipWithoutPage(benchmark::State& state, const std::string& page) {
    if (page.empty())
        state.SkipWithError("shared pages not available");
    return page.empty();
}

void DecodeGbk(benchmark::State& state, const std::string& page) {
    if (SkipWithoutPage(state, page))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(text::DecodeGbk(page, text::InvalidGbk::Escape));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void EncodeGbk(benchmark::State& state, const std::string& page) {
    if (SkipWithoutPage(state, page))
        return;
    const std::u16string units = text::DecodeGbk(page, text::InvalidGbk::Escape);
    for (auto _ : state)
        benchmark::DoNotOptimize(text::EncodeGbk(units, text::InvalidGbk::Escape));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// A search that finds nothing walks the whole page character by character.
void SearchMiss(benchmark::State& state, const std::string& page) {
    if (SkipWithoutPage(state, page))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(text::Search(page, "icon icon-gone", 1, true));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// The trend pattern over a page the thread has just decoded (the scrapers' second to fourth Create) and
// over a page it has not (the first Create after a download).
void TrendCreate(benchmark::State& state, bool samePage) {
    std::string pages[2] = {RealTimePage(), RealTimePage()};
    if (SkipWithoutPage(state, pages[0]))
        return;
    pages[1].back() = ' ';
    const std::string pattern = "<span class=\"icon-(.*?)\">(.*?)</span>";
    int matches = 0;
    bool flip = false;
    for (auto _ : state) {
        regex::RegexObject re;
        re.Create(pattern, pages[samePage ? 0 : flip], false, false, true, true);
        matches = re.GetMatchCount();
        flip = !flip;
    }
    state.counters["matches"] = matches;
}

// The charset stage on the re-saved UTF-8 film page: meta search, iconv decoding of the body, GBK encoding.
void DecodePageCharsetUtf8(benchmark::State& state) {
    const std::string page = ReadPage("buzz-b26-films-utf8.html");
    if (SkipWithoutPage(state, page))
        return;
    for (auto _ : state) {
        regex::RegexObject re;
        benchmark::DoNotOptimize(http::DecodePageCharset(page, page, re));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

BENCHMARK_CAPTURE(DecodeGbk, realtime_page, RealTimePage());
BENCHMARK_CAPTURE(DecodeGbk, chinese_text, ChinesePage());
BENCHMARK_CAPTURE(EncodeGbk, realtime_page, RealTimePage());
BENCHMARK_CAPTURE(EncodeGbk, chinese_text, ChinesePage());
BENCHMARK_CAPTURE(SearchMiss, realtime_page, RealTimePage());
BENCHMARK_CAPTURE(TrendCreate, same_page, true);
BENCHMARK_CAPTURE(TrendCreate, new_page, false);
BENCHMARK(DecodePageCharsetUtf8);

} // namespace

BENCHMARK_MAIN();
