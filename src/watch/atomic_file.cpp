/*
 * Replaces a file's whole text in one step: the text goes to a uniquely named file in the same
 * folder, gets the old file's mode, is flushed to disk, and is renamed over the target, so readers
 * see the old text or the new. SystemError and WriteAll turn failures into one line and finish
 * partial writes.
 */
#include "watch/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovalen::watch {

namespace fs = std::filesystem;

namespace {

std::string SystemError(std::string_view what, const std::string& path, int error) {
    std::string line(what);
    line += ' ';
    line += path;
    line += ": ";
    line += std::strerror(error);
    return line;
}

// Loops because write may take only part of the text; a call interrupted by a signal is retried,
// and a zero or negative return ends with false.
bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string ReplaceFile(const std::string& path, std::string_view content) {
    std::error_code error;
    std::string target = path;
    // Renaming onto the link would replace the link itself, so the path it resolves to becomes the
    // target.
    if (fs::is_symlink(path, error)) {
        const fs::path resolved = fs::weakly_canonical(path, error);
        if (error)
            return SystemError("cannot follow the link", path, error.value());
        target = resolved.string();
    }

    mode_t mode = 0600;
    if (struct stat existing{}; stat(target.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;

    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemError("cannot write beside", target, errno);
    // The text reaches the disk before the rename makes it the file, so a crash leaves the old text or the new.
    const bool written = WriteAll(fd, content) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        unlink(temporary.c_str());
        return SystemError("cannot write", temporary, written ? errno : writeError);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        return SystemError("cannot replace", target, renameError);
    }
    return {};
}

} // namespace tovalen::watch
