/*
 * Runs a program as a child with standard input from /dev/null and standard output and error sent
 * into two pipes. It polls both pipes until both close or the time limit passes, then reaps the
 * child and returns its output, exit code, kill flag and elapsed time. The child's environment is
 * built before fork, because after fork the child may run only async-signal-safe calls.
 */
#include "support/captured_run.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tovalen::testsupport {

namespace {

/// The environment for the child, made before fork: after it only async-signal-safe calls may run.
std::vector<std::string> ChildEnvironment(const CaptureOptions& options) {
    // A map keyed by name leaves one value per name, the last one seen in environ, and its entries
    // come out sorted by name. Entries without '=' are dropped.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // A std::nullopt override erases the name; if the name is absent, nothing changes.
    for (const auto& [name, value] : options.environment) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : variables)
        result.push_back(name + "=" + value);
    return result;
}

} // namespace

CapturedRun RunCaptured(const std::vector<std::string>& argv, const CaptureOptions& options) {
    CapturedRun run;
    // With no program to run, the default record is returned: exit code -1 and nothing captured.
    if (argv.empty())
        return run;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // `environment` must outlive `envp`, which points into its strings' buffers; both last until
    // the function returns.
    std::vector<std::string> environment = ChildEnvironment(options);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC closes the original pipe ends at exec in the child. The copies dup2 puts on
    // descriptors 1 and 2 do not carry the flag, so they survive exec.
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    // With the read end closed, the child's writes to standard output fail. A descriptor of -1
    // makes poll ignore that slot.
    if (options.closedOutput) {
        close(outPipe[0]);
        outPipe[0] = -1;
    }

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            dup2(devNull, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        execvpe(args[0], args.data(), envp.data());
        // 127 is the exit status reported when exec fails.
        _exit(127);
    }
    // The parent closes its write ends, so that reads reach end of file once every writer in the
    // child is gone. This is done before the fork result is checked, since both paths need it.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        if (outPipe[0] >= 0)
            close(outPipe[0]);
        close(errPipe[0]);
        return run;
    }

    // The deadline counts from before fork, the same start used for `duration`.
    const auto deadline = start + options.limit;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // After SIGKILL the loop stops; any pipes still open are closed below, and waitpid then
        // reaps the killed child.
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            run.killed = true;
            break;
        }
        const int ready = poll(fds, 2, static_cast<int>(left.count()));
        // An interrupted poll just loops again, while any other poll error ends reading.
        if (ready < 0 && errno != EINTR)
            break;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[k].fd);
                fds[k].fd = -1;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.duration = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // A child ended by a signal, including this code's own SIGKILL, reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace tovalen::testsupport
