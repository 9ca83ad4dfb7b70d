#include "cli/run_command_line.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "boards/fetch_board.h"
#include "cli/board_choice.h"
#include "cli/command_line.h"
#include "cli/history_writers.h"
#include "cli/row_writers.h"
#include "cli/standard_output.h"
#include "cli/watched_rows.h"
#include "history/board_snapshot.h"
#include "history/board_trend.h"
#include "history/history_path.h"
#include "history/history_store.h"

namespace tovalen::cli {

namespace {

/// One line: what is wrong and, in parentheses, where to look; or, with an empty hint, the error alone.
int UsageError(std::string_view error, std::string_view hint = "see tovalen --help") {
    std::string line(error);
    if (!hint.empty()) {
        line += " (";
        line += hint;
        line += ')';
    }
    WriteMessage(line);
    return ExitUsage;
}

/// Prints a finished text: a reader that left early is no failure, a full disk is.
int Emit(std::string_view text) {
    std::string error;
    switch (WriteStandardOutput(text, error)) {
    case WriteResult::Written:
    case WriteResult::ReaderGone:
        return ExitSuccess;
    case WriteResult::Failed:
        break;
    }
    WriteMessage("cannot write the output: " + error);
    return ExitFailure;
}

int RunListBoards() {
    std::string text;
    for (const CatalogueBoard& board : CatalogueBoards()) {
        text += board.category;
        text += '\t';
        text += board.text;
        text += '\t';
        text += std::to_string(board.boardId);
        text += '\t';
        text += board.successor.Exists() ? board.successor.Name() : std::string("-");
        text += '\n';
    }
    return Emit(text);
}

/// The board that `text` names, or the usage error that says why there is none (then `status` is set).
std::optional<CatalogueBoard> ChosenBoard(const std::string& text, int& status) {
    BoardChoice choice = ChooseBoard(text);
    if (!choice.candidates.empty())
        status = UsageError("board '" + text + "' is ambiguous: " + CandidateList(choice.candidates), {});
    else if (!choice.board)
        status = UsageError("unknown board '" + text + "'", "tovalen --list-boards lists the boards");
    return choice.board;
}

/// Gives the rows their trend from the user's history where the site gives none. The history is only read
/// here, and a reader never waits for another program's write: the rows are not held up. A history that
/// cannot be read leaves the site's trends, and recording says what is wrong with it.
void TrendFromHistory(int boardId, boards::BoardOutcome& outcome) {
    history::HistoryStore store(history::DefaultHistoryPath(), history::HistoryStore::Mode::ReadOnly);
    history::ApplyTrend(store, boardId, outcome,
                        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

/// Keeps one fetch in the user's history. A history that is busy, unavailable or full is said in one line
/// and changes nothing else: the rows are printed and the exit status stays theirs.
void RecordInHistory(int boardId, const boards::BoardOutcome& outcome) {
    history::HistoryStore store(history::DefaultHistoryPath());
    const history::Outcome recorded = history::RecordFetch(store, boardId, outcome);
    if (!recorded.message.empty())
        WriteMessage(recorded.message);
}

int RunPrint(const CommandLine& line) {
    int usage = ExitSuccess;
    const std::optional<CatalogueBoard> chosen = line.board ? ChosenBoard(*line.board, usage) : RealtimeBoard();
    if (!chosen)
        return usage;
    const CatalogueBoard& board = *chosen;

    boards::BoardOutcome outcome = boards::FetchBoard(board.boardId, line.fetch);
    // The status line says why there are no rows; beside rows it tells of a download that failed part way.
    if (outcome.rows.empty()) {
        WriteMessage(board.Label() + ": " + (outcome.statusLine.empty() ? "no rows" : outcome.statusLine));
        return ExitFailure;
    }
    if (!outcome.statusLine.empty())
        WriteMessage(board.Label() + ": " + outcome.statusLine);
    TrendFromHistory(board.boardId, outcome);
    // --watch prints only the rows that match the watch list; the history still keeps the whole board.
    const WatchedRows watched = line.watch ? MatchWatchList(outcome) : WatchedRows{};
    const boards::BoardOutcome& printed = line.watch ? watched.outcome : outcome;

    int status = ExitSuccess;
    switch (line.format) {
    case OutputFormat::Tsv:
        status = Emit(RowsAsTsv(printed.rows));
        break;
    case OutputFormat::Csv:
        status = Emit(RowsAsCsv(printed.rows));
        break;
    case OutputFormat::Json:
        status = Emit(BoardAsJson(board, printed));
        break;
    }
    if (line.notify)
        AnnounceNewMatches(board, watched.matches);
    // Recorded after printing, so that waiting for another program's lock never holds up the rows.
    if (line.record)
        RecordInHistory(board.boardId, outcome);
    // As grep does: a watch that found nothing ends with 1, unless something failed before.
    if (line.watch && watched.matches.empty() && status == ExitSuccess)
        status = ExitFailure;
    return status;
}

int RunHistory(const CommandLine& line) {
    std::optional<int> boardId;
    std::string onBoard;
    if (line.board) {
        int usage = ExitSuccess;
        const std::optional<CatalogueBoard> board = ChosenBoard(*line.board, usage);
        if (!board)
            return usage;
        boardId = board->boardId;
        onBoard = " on " + board->Label();
    }
    // Read-only: looking at a history never creates or changes the file.
    history::HistoryStore store(history::DefaultHistoryPath(), history::HistoryStore::Mode::ReadOnly);
    const history::HistoryResult result = store.KeywordHistory(line.keyword, boardId);
    if (!result.outcome.ok()) {
        WriteMessage(result.outcome.message);
        return ExitFailure;
    }
    if (result.points.empty()) {
        WriteMessage("no history of '" + line.keyword + "'" + onBoard);
        return ExitFailure;
    }
    return Emit(FormatHistory(line.keyword, result.points, line.format));
}

int RunPruneHistory(const CommandLine& line) {
    const std::string path = history::DefaultHistoryPath();
    std::error_code error;
    if (!path.empty() && !std::filesystem::exists(path, error) && !error)
        return Emit("no history at " + path + ": nothing to remove\n");
    history::HistoryStore store(path);
    const history::PruneResult pruned = store.Prune(line.keepDays);
    if (!pruned.outcome.ok()) {
        WriteMessage(pruned.outcome.message);
        return ExitFailure;
    }
    std::string text = "removed " + std::to_string(pruned.snapshotsRemoved) +
                       (pruned.snapshotsRemoved == 1 ? " snapshot" : " snapshots") + " older than " +
                       std::to_string(line.keepDays) + (line.keepDays == 1 ? " day" : " days") + " from " + path;
    // The snapshots are gone either way; a file that could not be compacted now is compacted next time.
    text += pruned.compacted ? "; the file is compacted\n"
                             : "; the file could not be compacted now (" + pruned.outcome.detail + ")\n";
    return Emit(text);
}

} // namespace

int RunCommandLine(std::span<const std::string> arguments) {
    IgnoreBrokenPipeSignal();
    const ParsedCommandLine parsed =
        ParseCommandLine(arguments, [](const char* name) -> const char* { return std::getenv(name); });
    if (!parsed.error.empty())
        return UsageError(parsed.error);

    const CommandLine& line = parsed.line;
    switch (line.command) {
    case Command::Print:
        return RunPrint(line);
    case Command::History:
        return RunHistory(line);
    case Command::PruneHistory:
        return RunPruneHistory(line);
    case Command::ListBoards:
        return RunListBoards();
    case Command::Help:
        return Emit(HelpText());
    case Command::Version:
        return Emit(VersionText());
    case Command::None:
        break;
    }
    return UsageError("nothing to do");
}

} // namespace tovalen::cli
