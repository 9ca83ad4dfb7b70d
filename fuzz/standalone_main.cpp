// Runs a fuzz target over files and folders of inputs, so that the targets build with any compiler and
// a corpus can be replayed without libFuzzer. Arguments starting with "-" (libFuzzer's flags) are ignored.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A heap block of exactly the input's size, so that AddressSanitizer sees a read past its end.
    const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t runs = 0;
    bool ok = true;
    for (int a = 1; a < argc; ++a) {
        if (argv[a][0] == '-')
            continue;
        const std::filesystem::path path = argv[a];
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                if (RunFile(file))
                    ++runs;
                else
                    ok = false;
        } else if (RunFile(path)) {
            ++runs;
        } else {
            ok = false;
        }
    }
    std::fprintf(stderr, "replayed %zu inputs\n", runs);
    return ok && runs > 0 ? 0 : 1;
}
