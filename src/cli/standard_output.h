#pragma once
// Writing the command line's results to standard output and its messages to standard error, with a
// closed pipe told apart from a real write failure.

#include <string>
#include <string_view>

namespace tovalen::cli {

/// How a write to standard output ended.
enum class WriteResult {
    Written,
    /// The reader went away (EPIPE): it has what it wanted, nothing is wrong.
    ReaderGone,
    Failed,
};

/// Ignores SIGPIPE for the rest of the process, so a closed pipe comes back from write as EPIPE instead
/// of ending the process with a signal.
void IgnoreBrokenPipeSignal();

/// Writes `text` whole to standard output. On Failed, `error` holds the system's reason.
WriteResult WriteStandardOutput(std::string_view text, std::string& error);

/// Writes "tovalen: ", `line` with its control characters made visible (text::VisibleControls), so that it stays
/// one line, and a line break to standard error; failures are ignored, as there is
/// nowhere left to report them.
void WriteMessage(std::string_view line);

} // namespace tovalen::cli
