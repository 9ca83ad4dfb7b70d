// What `--history KEYWORD` does, as a program of its own for history_side_by_side.sh: open the file
// read-only, query one keyword's history, print it as TSV. Exit 1 when the keyword has no history.
//
//     history_query FILE KEYWORD [BOARD]
//     history_query --sql                  prints the query, for the sqlite3 shell to run the same text

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/history_writers.h"
#include "history/history_store.h"

int main(int argc, char** argv) {
    using namespace tovalen::history;
    if (argc == 2 && std::string(argv[1]) == "--sql") {
        const std::string_view sql = KeywordHistorySql();
        std::fwrite(sql.data(), 1, sql.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: history_query FILE KEYWORD [BOARD] | --sql\n");
        return 2;
    }
    std::optional<int> board;
    if (argc == 4)
        board = std::atoi(argv[3]);
    HistoryStore store(argv[1], HistoryStore::Mode::ReadOnly);
    const HistoryResult result = store.KeywordHistory(argv[2], board);
    if (!result.outcome.ok()) {
        std::fprintf(stderr, "%s\n", result.outcome.message.c_str());
        return 2;
    }
    const std::string text = tovalen::cli::HistoryAsTsv(result.points);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return result.points.empty() ? 1 : 0;
}
