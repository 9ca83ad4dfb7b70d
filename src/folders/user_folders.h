#pragma once
// The user's data, configuration and state folders under the XDG base directory rules: where the history, the
// watch list, the record of announced words and the window's settings live.

#include <string>
#include <string_view>

namespace tovalen::folders {

/// The folder that the environment variable `variable` names when it is set to an absolute path, else
/// `belowHome` inside the home folder ($HOME, or the password database's entry). Empty when neither is known.
std::string XdgFolder(const char* variable, std::string_view belowHome);

/// Creates `folder` and the missing folders above it with mode 0700, as the XDG base directory rules ask;
/// folders that exist keep their modes. False when one cannot be created.
bool CreateFolders(const std::string& folder);

} // namespace tovalen::folders
