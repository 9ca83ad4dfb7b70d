/*
 * Builds the default history file path inside the user's data folder and creates the folders above
 * a given file.
 */
#include "history/history_path.h"

#include <filesystem>

#include "folders/user_folders.h"

namespace tovalen::history {

std::string DefaultHistoryPath() {
    const std::string data = folders::XdgFolder("XDG_DATA_HOME", ".local/share");
    // With no data folder there is no path: an empty string is returned.
    if (data.empty())
        return {};
    return (std::filesystem::path(data) / "tovalen" / "history.sqlite3").string();
}

bool CreateParentFolders(const std::string& file) {
    return folders::CreateFolders(std::filesystem::path(file).parent_path().string());
}

} // namespace tovalen::history
