#pragma once
// Launching the window from the command line: `tovalen` without arguments becomes the window program.

#include <string_view>

namespace tovalen::cli {

/// The window program's file name.
inline constexpr std::string_view WindowProgramName = "tovalen-window";

/// Replaces this process with the window program, without arguments and with the environment as it is. The
/// program is looked for beside the running one, then in the package's private folder (<libdir>/tovalen when
/// installed); never through PATH or a variable. Returns only when neither can be run, after one line on
/// standard error that names what was tried, with the exit status to end with.
int ExecWindowProgram();

} // namespace tovalen::cli
