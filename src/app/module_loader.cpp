#include "app/module_loader.h"

#include <climits>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "app/fetch_module.h"

namespace tovalen::app {

namespace {

/// The folder of the running program, from /proc/self/exe; empty when it cannot be read.
std::string ProgramFolder() {
    std::vector<char> path(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return {};
    const std::string file(path.data(), static_cast<std::size_t>(length));
    return file.substr(0, file.rfind('/'));
}

} // namespace

void* LoadModuleEntry(const char* file, const char* entryName, std::string& reason) {
    // Only these two places are tried, by full path: the installed layout first, then the build folder.
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        reason = "cannot find the program's folder";
        return nullptr;
    }
    const std::string candidates[] = {
        folder + "/" TOVALEN_WINDOW_MODULE_DIR "/" + file,
        folder + "/" + file,
    };
    reason = "no " + std::string(file) + " beside the program or in " TOVALEN_WINDOW_MODULE_DIR;
    for (const std::string& candidate : candidates) {
        if (access(candidate.c_str(), F_OK) != 0)
            continue;
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        const char* error = dlerror();
        if (module == nullptr) {
            reason = error != nullptr ? error : "dlopen failed";
            return nullptr;
        }
        void* entry = dlsym(module, entryName);
        if (entry == nullptr)
            reason = candidate + " has no entry " + entryName;
        return entry;
    }
    return nullptr;
}

const LoadedEntry& LoadModuleEntryOnce(const char* file, const char* entryName) {
    auto* loaded = new LoadedEntry;
    loaded->entry = LoadModuleEntry(file, entryName, loaded->reason);
    return *loaded;
}

boards::BoardOutcome FetchBoardThroughModule(int boardId, const boards::FetchOptions& options) {
    // The window's refresh threads call this, and one of them may still run as the program ends.
    static const LoadedEntry& loaded = LoadModuleEntryOnce(FetchModuleFile, FetchEntryName);
    boards::BoardOutcome outcome;
    if (loaded.entry == nullptr)
        outcome.statusLine = "cannot fetch: " + loaded.reason;
    else
        reinterpret_cast<FetchEntry*>(loaded.entry)(boardId, &options, &outcome);
    return outcome;
}

} // namespace tovalen::app
