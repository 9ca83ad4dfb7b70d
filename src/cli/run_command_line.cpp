#include "cli/run_command_line.h"

#include <cstdlib>

#include "boards/fetch_board.h"
#include "cli/board_choice.h"
#include "cli/command_line.h"
#include "cli/row_writers.h"
#include "cli/standard_output.h"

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
        text += board.successorTab.empty() ? std::string_view("-") : board.successorTab;
        text += '\n';
    }
    return Emit(text);
}

int RunPrint(const CommandLine& line) {
    const BoardChoice choice = line.board ? ChooseBoard(*line.board) : BoardChoice{RealtimeBoard(), {}};
    if (!choice.candidates.empty())
        return UsageError("board '" + *line.board + "' is ambiguous: " + CandidateList(choice.candidates), {});
    if (!choice.board)
        return UsageError("unknown board '" + *line.board + "'", "tovalen --list-boards lists the boards");
    const CatalogueBoard& board = *choice.board;

    const boards::BoardOutcome outcome = boards::FetchBoard(board.boardId, line.fetch);
    // The status line says why there are no rows; beside rows it tells of a download that failed part way.
    if (outcome.rows.empty()) {
        WriteMessage(board.Label() + ": " + (outcome.statusLine.empty() ? "no rows" : outcome.statusLine));
        return ExitFailure;
    }
    if (!outcome.statusLine.empty())
        WriteMessage(board.Label() + ": " + outcome.statusLine);

    switch (line.format) {
    case OutputFormat::Tsv:
        return Emit(RowsAsTsv(outcome.rows));
    case OutputFormat::Csv:
        return Emit(RowsAsCsv(outcome.rows));
    case OutputFormat::Json:
        break;
    }
    return Emit(BoardAsJson(board, outcome));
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
