#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovalen::testsupport {

/// How to start a program whose output a test reads.
struct CaptureOptions {
    /// Changes to the test's own environment: a value sets the variable, std::nullopt removes it.
    std::map<std::string, std::optional<std::string>> environment;
    /// Standard output is a pipe whose reader is already gone, so every write fails with EPIPE.
    bool closedOutput = false;
    /// The program is ended (SIGKILL, by its pid) when it runs longer than this.
    std::chrono::seconds limit{60};
};

/// What a program wrote and how it ended.
struct CapturedRun {
    int exitCode = -1;   ///< -1 when it did not exit normally or could not start
    bool killed = false; ///< it outlived the limit
    std::string out;
    std::string err;
    std::chrono::milliseconds duration{};
};

/// Runs argv[0] (searched on PATH) to its end with standard input from /dev/null, reading standard output
/// and standard error.
CapturedRun RunCaptured(const std::vector<std::string>& argv, const CaptureOptions& options = {});

} // namespace tovalen::testsupport
