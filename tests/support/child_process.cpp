/*
 * Starts a program with fork and execvp, with all three standard streams on /dev/null. It keeps
 * the pid, whether the child has been reaped and its wait status, so Running, Wait and Stop can be
 * called in any order and more than once without waiting on a reaped pid. The destructor calls
 * Stop.
 */
#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovalen::testsupport {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    if (argv.empty())
        return;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // In the child only async-signal-safe calls until exec.
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    // If fork failed, the pid is negative, so Started is false and every other call returns early.
    m_pid = pid;
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Running() {
    if (m_pid <= 0 || m_reaped)
        return false;
    const pid_t done = waitpid(m_pid, &m_status, WNOHANG);
    // A waitpid error also marks the child reaped, so later calls stop reporting it as running.
    if (done == m_pid || done < 0)
        m_reaped = true;
    return !m_reaped;
}

int ChildProcess::Wait() {
    if (m_pid <= 0)
        return -1;
    if (!m_reaped) {
        while (waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
        }
        m_reaped = true;
    }
    // The status comes from m_status, as saved by whichever waitpid call reaped the child.
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

void ChildProcess::Stop() {
    if (!Running())
        return;
    kill(m_pid, SIGTERM);
    // The child gets two seconds to end after SIGTERM, checked every 10 ms. SIGKILL follows only
    // if it is still running, and Wait reaps it either way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Running())
        kill(m_pid, SIGKILL);
    Wait();
}

int RunProgram(const std::vector<std::string>& argv) {
    ChildProcess child(argv);
    return child.Wait();
}

} // namespace tovalen::testsupport
