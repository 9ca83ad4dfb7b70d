#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tovalen::testsupport {

/// A fresh directory under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// False when the directory could not be created.
    bool Valid() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }
    /// The full path of `name` inside the directory.
    std::string File(std::string_view name) const;
    /// Writes `content` to `name` inside the directory; false on failure.
    bool Write(std::string_view name, std::string_view content) const;

private:
    std::filesystem::path m_path;
};

} // namespace tovalen::testsupport
