// Reading today's ranking site into rows: the endpoint's JSON and the island of a 400 KB board page, with
// simdjson (what the program uses) beside nlohmann-json (the alternative it was measured against).
// today_board.js does the same reading in V8 (JSON.parse and the same mapping) on the same inputs. The rows
// are what a refresh hands to the window; putting them into the list is the window's apply step, which
// ui_latency measures.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "boards/today_board.h"
#include "today_board_nlohmann.h"

namespace {

using namespace tovalen;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A server-rendered board page of about 400 KB with the JSON as its data island in the middle; built the
// same way by today_board.js.
std::string PageAround(const std::string& json) {
    const std::string head =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>百度热搜</title></head><body>\n";
    const std::string filler = "<div class=\"c-single-text-ellipsis\"><a href=\"https://www.baidu.com/s?wd=x\">"
                               "今日热点 示例文字</a></div>\n";
    const std::size_t target = 400 * 1024;
    const std::size_t fill = target > json.size() + head.size() ? target - json.size() - head.size() : 0;
    const std::size_t units = fill / 2 / filler.size() + 1;
    std::string page = head;
    for (std::size_t i = 0; i < units; ++i)
        page += filler;
    page += "<!--s-data:" + json + "-->\n";
    for (std::size_t i = 0; i < units; ++i)
        page += filler;
    return page + "</body></html>\n";
}

std::string_view JsonOf(const std::string& input, bool page) {
    return page ? boards::FindDataIsland(input).value_or(std::string_view()) : std::string_view(input);
}

void Simdjson(benchmark::State& state, const std::string& input, bool page) {
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto board = boards::ReadTodayBoard(JsonOf(input, page));
        rows = board ? board->rows.size() : 0;
        benchmark::DoNotOptimize(board);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void Nlohmann(benchmark::State& state, const std::string& input, bool page) {
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto board = bench::ReadTodayBoardNlohmann(JsonOf(input, page));
        rows = board ? board->rows.size() : 0;
        benchmark::DoNotOptimize(board);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void Register(const std::string& name, const std::string& json) {
    for (const bool page : {false, true}) {
        const std::string* input = new std::string(page ? PageAround(json) : json); // lives until the end
        const std::string label = name + (page ? "-in-400KB-page" : "");
        benchmark::RegisterBenchmark(("Today/simdjson/" + label).c_str(), Simdjson, std::cref(*input), page)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Today/nlohmann/" + label).c_str(), Nlohmann, std::cref(*input), page)
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    Register("fixture", ReadFile(TOVALEN_FIXTURES "/today-realtime.json"));
    for (const char* date : {"2024-01-13", "2026-03-16"}) {
        const std::string json = ReadFile(std::string(TOVALEN_SHARED_PAGES) +
                                          "/today/baidu-api-board-platform-web-realtime-" + date + ".json");
        if (!json.empty())
            Register(std::string("capture-") + date, json);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
