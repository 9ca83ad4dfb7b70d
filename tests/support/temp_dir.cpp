/*
 * Makes a uniquely named directory with mkdtemp, using /tmp when the system's temporary folder
 * cannot be found, and removes the whole tree on destruction; an empty path marks failure.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace tovalen::testsupport {

TempDir::TempDir() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tovalen-test-XXXXXX").string();
    if (error)
        pattern = "/tmp/tovalen-test-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()))
        m_path = buffer.data();
}

TempDir::~TempDir() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::string TempDir::File(std::string_view name) const {
    return (m_path / name).string();
}

bool TempDir::Write(std::string_view name, std::string_view content) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // False when the file could not be opened or written.
    return static_cast<bool>(out);
}

} // namespace tovalen::testsupport
