/*
 * Replaces the process with the window program, trying at most two paths built from the running
 * executable's own folder. The first is the program beside it; the second is under the build-time
 * TOVALEN_WINDOW_PROGRAM_DIR, and it is dropped when it normalises to the same path. Each failed
 * execv adds its path and reason to one message.
 */
#include "cli/window_launch.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/run_command_line.h"
#include "cli/standard_output.h"

#ifndef TOVALEN_WINDOW_PROGRAM_DIR
#error "TOVALEN_WINDOW_PROGRAM_DIR: the window program's installed folder, relative to the program's own"
#endif

namespace tovalen::cli {

namespace fs = std::filesystem;

int ExecWindowProgram() {
    // The folder of the file that runs, whatever name or link started it.
    std::error_code error;
    // /proc/self/exe names the real file even when a symlink or a PATH lookup started it; it
    // exists only where procfs is mounted.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        WriteMessage("the window cannot start: /proc/self/exe: " + error.message());
        return ExitFailure;
    }
    const fs::path folder = self.parent_path();
    std::vector<std::string> candidates{(folder / WindowProgramName).string()};
    const std::string installed = (folder / TOVALEN_WINDOW_PROGRAM_DIR / WindowProgramName).lexically_normal().string();
    if (installed != candidates.front())
        candidates.push_back(installed);

    std::string tried;
    for (const std::string& program : candidates) {
        char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        // On success execv does not return, so the code after it runs only when this candidate
        // failed.
        execv(program.c_str(), arguments);
        // Still here: this one cannot be run.
        const int reason = errno;
        tried += tried.empty() ? "tried " : ", ";
        tried += program + " (" + std::strerror(reason) + ")";
    }
    WriteMessage("the window cannot start: " + tried);
    return ExitFailure;
}

} // namespace tovalen::cli
