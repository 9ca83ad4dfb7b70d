#include "cli/standard_output.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "text/visible_controls.h"

namespace tovalen::cli {

namespace {

/// Writes all of `text` to `fd`, resuming after partial writes and interruptions; 0 or the errno.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace

void IgnoreBrokenPipeSignal() {
    std::signal(SIGPIPE, SIG_IGN);
}

WriteResult WriteStandardOutput(std::string_view text, std::string& error) {
    const int code = WriteAll(STDOUT_FILENO, text);
    if (code == 0)
        return WriteResult::Written;
    if (code == EPIPE)
        return WriteResult::ReaderGone;
    error = std::strerror(code);
    return WriteResult::Failed;
}

void WriteMessage(std::string_view line) {
    std::string message = "tovalen: ";
    // Parts of a message come from outside (a server's reason phrase, a keyword, a file name): a control
    // character in them must neither act on the terminal nor start a second line.
    message += text::VisibleControls(line);
    message += '\n';
    WriteAll(STDERR_FILENO, message);
}

} // namespace tovalen::cli
