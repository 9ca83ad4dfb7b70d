#pragma once
// Replacing a small file in one step, so that a reader sees the old text or the new one and never a part.

#include <string>
#include <string_view>

namespace tovalen::watch {

/// Writes `content` to a new file beside `path` and renames it over `path`. Where `path` is a symbolic link
/// (a dotfile manager's), the file it points to is replaced and the link stays. The new file keeps the mode
/// of the one it replaces, or gets 0600. Returns "" on success, else one line saying why (nothing changed).
std::string ReplaceFile(const std::string& path, std::string_view content);

} // namespace tovalen::watch
