#pragma once
// What the program's command line asks for, and how it is read from the arguments and the environment.
//
// A new command adds an enumerator to Command, the fields it needs to CommandLine, its rows in the option
// table of command_line.cpp (the help text is made from that table) and a runner in RunCommandLine.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "boards/fetch_board.h"
#include "boards/site_addresses.h"
#include "cli/output_format.h"

namespace tovalen::cli {

enum class Command {
    None,
    Print,        ///< --print [BOARD]
    History,      ///< --history KEYWORD
    PruneHistory, ///< --prune-history DAYS
    ListBoards,   ///< --list-boards
    Help,         ///< -h, --help
    Version,      ///< --version
};

/// Everything one command line asked for.
struct CommandLine {
    Command command = Command::None;
    /// The option that chose the command, as typed ("--print"), for messages.
    std::string commandOption;
    /// --print's BOARD, or --history's --board, as typed; unset means the real-time board for --print and
    /// every board for --history.
    std::optional<std::string> board;
    OutputFormat format = OutputFormat::Tsv;
    /// --print keeps what it prints in the history unless --no-record says otherwise.
    bool record = true;
    /// --watch: --print prints only the rows that match the watch list.
    bool watch = false;
    /// --notify, only beside --watch: the matches not yet announced today are also announced on the desktop.
    bool notify = false;
    /// --history's KEYWORD, exact UTF-8 text.
    std::string keyword;
    /// --prune-history's DAYS: snapshots fetched longer ago than this are removed.
    int keepDays = 0;
    /// The web requests' parameters and the site's addresses.
    boards::FetchOptions fetch;
};

/// A command line read from the arguments, or the reason it could not be.
struct ParsedCommandLine {
    CommandLine line;
    /// One line that says what is wrong, without the program name; empty when the line is usable. It never
    /// holds an option's value, so a password typed in the wrong place is not shown.
    std::string error;
};

using boards::EnvironmentLookup;

/// The environment variable that the command line reads for --proxy-user, beside the site addresses'
/// boards::BoardUrlVariable and boards::ApiUrlVariable; the options override them.
inline constexpr std::string_view ProxyUserVariable = "TOVALEN_PROXY_USER";

/// Reads `arguments` (the program name left out) after the settings of the environment variables above.
ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments, const EnvironmentLookup& environment);

/// The text of --help, made from the option table; ends with a line break.
std::string HelpText();

/// The text of --version: "tovalen" and the version number, ending with a line break.
std::string VersionText();

} // namespace tovalen::cli
