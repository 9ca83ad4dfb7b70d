/*
 * Finds the XDG folders from the environment, falling back to the home folder, and creates a
 * missing chain of folders with private modes.
 */
#include "folders/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovalen::folders {

namespace fs = std::filesystem;

namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    passwd entry{};
    passwd* found = nullptr;
    // 16384 bytes hold the entry's strings; an entry that needs more makes getpwuid_r fail, and
    // the home folder is then empty.
    std::string buffer(16384, '\0');
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

} // namespace

std::string XdgFolder(const char* variable, std::string_view belowHome) {
    // A relative value is invalid under the XDG rules and is ignored, as if it were unset.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return value;
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    return (fs::path(home) / belowHome).string();
}

bool CreateFolders(const std::string& folder) {
    std::vector<fs::path> missing;
    std::error_code error;
    // Walks upward, collecting each folder not yet there and stopping at the first one that exists
    // or at the root. A path whose existence cannot be checked counts as missing.
    for (fs::path path = folder; !path.empty() && !fs::exists(path, error); path = path.parent_path()) {
        missing.push_back(path);
        if (path == path.parent_path())
            break;
    }
    // Creation runs from the top down, so each parent exists before its child. For example, /a/b/c
    // with only /a present creates /a/b, then /a/b/c. EEXIST counts as success, covering a folder
    // made meanwhile.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    return true;
}

} // namespace tovalen::folders
