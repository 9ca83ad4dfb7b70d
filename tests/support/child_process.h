#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace tovalen::testsupport {

/// A program started by a test, its output discarded. The destructor ends it (SIGTERM, then SIGKILL after two
/// seconds) and reaps it; only this pid is ever signalled.
class ChildProcess {
public:
    /// Starts argv[0] (searched on PATH) with the given arguments.
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    /// True while the process has not ended.
    bool Running();
    /// Waits for the end of the process; its exit code, or -1 when it did not exit normally.
    int Wait();
    /// Asks the process to end and waits for it.
    void Stop();

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};

/// Runs a program to its end; its exit code, or -1 when it could not run or did not exit normally.
int RunProgram(const std::vector<std::string>& argv);

} // namespace tovalen::testsupport
