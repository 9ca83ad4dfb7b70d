// The watch list against a board, as each refresh with a watch list runs it: 1,000 watched words found in the
// 51 rows of a real answer of today's real-time board (the shared page, else the fixture). The words are two
// to four characters of the keywords of the other real answers, so a few are found and most are not, as in a
// real list. Beside the matcher: the plain search (every word's key looked for in every row's key, keys made
// beforehand), building the matcher, and loading the list's file.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "boards/today_board.h"
#include "watch/watch_list.h"
#include "watch/watch_matcher.h"

namespace {

using namespace tovalen;

constexpr std::size_t WatchedWords = 1000;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<boards::BoardRow> RowsOf(const std::string& path) {
    const std::optional<boards::TodayBoard> board = boards::ReadTodayBoard(ReadFile(path));
    return board ? board->rows : std::vector<boards::BoardRow>{};
}

/// The board's rows: the newest real answer, or the fixture without the shared pages.
std::vector<boards::BoardRow> BoardRows() {
    const std::string shared =
        std::string(TOVALEN_SHARED_PAGES) + "/today/baidu-api-board-platform-web-realtime-2026-03-16.json";
    std::vector<boards::BoardRow> rows = RowsOf(shared);
    return rows.empty() ? RowsOf(std::string(TOVALEN_FIXTURES) + "/today-realtime.json") : rows;
}

/// UTF-8 characters of `text`, each as its own string.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
            ++length;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

/// 1,000 words of two to four characters cut from the keywords of the other answers, each once, and cycled
/// when they are too few.
std::vector<std::string> WatchWords() {
    std::vector<std::string> keywords;
    const std::string folder = std::string(TOVALEN_SHARED_PAGES) + "/today";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".json" &&
            entry.path().filename().string().find("2026-03-16") == std::string::npos)
            for (const boards::BoardRow& row : RowsOf(entry.path().string()))
                keywords.push_back(row.keyword);
    if (keywords.empty())
        for (const char* name : {"today-movie.json", "today-teleplay-korea.json", "today-realtime-mobile.json"})
            for (const boards::BoardRow& row : RowsOf(std::string(TOVALEN_FIXTURES) + "/" + name))
                keywords.push_back(row.keyword);

    std::vector<std::string> words;
    std::set<std::string> seen;
    for (std::size_t length = 2; length <= 4 && words.size() < WatchedWords; ++length) {
        for (const std::string& keyword : keywords) {
            const std::vector<std::string> characters = Characters(keyword);
            for (std::size_t start = 0; start + length <= characters.size() && words.size() < WatchedWords;
                 start += length) {
                std::string word;
                for (std::size_t k = start; k < start + length; ++k)
                    word += characters[k];
                if (seen.insert(watch::MatchKey(word)).second)
                    words.push_back(word);
            }
        }
    }
    for (std::size_t i = 0; words.size() < WatchedWords && !words.empty(); ++i)
        words.push_back(words[i] + "#" + std::to_string(i));
    return words;
}

const std::vector<boards::BoardRow>& Rows() {
    static const std::vector<boards::BoardRow> rows = BoardRows();
    return rows;
}

const std::vector<std::string>& Words() {
    static const std::vector<std::string> words = WatchWords();
    return words;
}

void BuildMatcher(benchmark::State& state) {
    for (auto _ : state) {
        watch::WatchMatcher matcher(Words());
        benchmark::DoNotOptimize(matcher);
    }
    state.counters["words"] = static_cast<double>(Words().size());
}
BENCHMARK(BuildMatcher)->Unit(benchmark::kMicrosecond);

// What a refresh costs: the rows' keys and one pass of the automaton over each.
void MatchBoard(benchmark::State& state) {
    const watch::WatchMatcher matcher(Words());
    std::size_t matches = 0;
    for (auto _ : state) {
        const std::vector<watch::Match> found = matcher.Matches(Rows());
        matches = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["words"] = static_cast<double>(Words().size());
    state.counters["rows"] = static_cast<double>(Rows().size());
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(MatchBoard)->Unit(benchmark::kMicrosecond);

// The plain search, keys of words made once as the matcher makes them: each row's key, then each word's key
// looked for in it.
void PlainSearch(benchmark::State& state) {
    std::vector<std::string> wordKeys;
    for (const std::string& word : Words())
        wordKeys.push_back(watch::MatchKey(word));
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const boards::BoardRow& row : Rows()) {
            const std::string key = watch::MatchKey(row.keyword);
            for (const std::string& word : wordKeys)
                matches += key.find(word) != std::string::npos ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(PlainSearch)->Unit(benchmark::kMicrosecond);

// Reading the list's file of 1,000 lines (and a few comments) from the page cache.
void LoadWatchList(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tovalen-watch-bench-" + std::to_string(getpid()))).string();
    {
        std::ofstream file(path, std::ios::binary);
        file << "# watched words\n";
        for (const std::string& word : Words())
            file << word << '\n';
    }
    std::size_t words = 0;
    for (auto _ : state) {
        const watch::WatchList list = watch::WatchList::Load(path);
        words = list.Words().size();
        benchmark::DoNotOptimize(words);
    }
    std::remove(path.c_str());
    state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(LoadWatchList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
