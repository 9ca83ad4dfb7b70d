#pragma once
// The program with arguments: reads the command line, runs the command and returns the exit status. It
// needs no display and never starts a GUI application, touches the clipboard or opens a window.

#include <span>
#include <string>

namespace tovalen::cli {

/// The exit statuses of the command line.
inline constexpr int ExitSuccess = 0; ///< rows (or the asked-for text) were printed, the history pruned
/// The board could not be fetched or had no rows, --print --watch found no row that matches, the keyword has no
/// history, the history is not available or could not be changed, or output failed. A history that --print
/// cannot write, or a notification that cannot be shown, is not a failure.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2; ///< an unknown option or board, or a value that does not fit

/// Runs the command that `arguments` (the program name left out) ask for, writing to standard output and
/// standard error; returns the exit status. A reader that closes the output early (`| head -3`) ends the
/// run quietly with status 0. Reads the environment variables of command_line.h. Only the commands that fetch
/// a board load libcurl.
int RunCommandLine(std::span<const std::string> arguments);

} // namespace tovalen::cli
