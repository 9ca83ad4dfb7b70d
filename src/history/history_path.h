#pragma once
// Where the history file lives: the XDG data folder of the user, and the private folders above the file.

#include <string>

namespace tovalen::history {

/// $XDG_DATA_HOME/tovalen/history.sqlite3, or ~/.local/share/tovalen/history.sqlite3 when XDG_DATA_HOME is
/// unset, empty or not absolute. Empty when no home folder can be found.
std::string DefaultHistoryPath();

/// Creates the missing folders above `file` with mode 0700, as the XDG base directory rules ask; folders that
/// exist keep their modes. False when one cannot be created.
bool CreateParentFolders(const std::string& file);

} // namespace tovalen::history
