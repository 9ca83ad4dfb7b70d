#include "app/window_loader.h"

#include <climits>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "app/window_module.h"
#include "cli/standard_output.h"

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

int RunWindow(char* programName, const boards::SiteAddresses& site) {
    // Only these two places are tried, by full path: never a folder from the environment. The installed
    // layout first (TOVALEN_WINDOW_MODULE_DIR is the library folder relative to the program's), then the
    // build folder, where the module sits beside the program.
    const std::string folder = ProgramFolder();
    const std::string candidates[] = {
        folder + "/" TOVALEN_WINDOW_MODULE_DIR "/" + WindowModuleFile,
        folder + "/" + WindowModuleFile,
    };
    std::string reason = "cannot find the program's folder";
    for (const std::string& candidate : candidates) {
        if (folder.empty())
            break;
        if (access(candidate.c_str(), F_OK) != 0) {
            reason = "no " + std::string(WindowModuleFile) + " beside the program or in " TOVALEN_WINDOW_MODULE_DIR;
            continue;
        }
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        const char* error = dlerror();
        if (module == nullptr) {
            reason = error != nullptr ? error : "dlopen failed";
            break;
        }
        auto* entry = reinterpret_cast<WindowEntry*>(dlsym(module, WindowEntryName));
        if (entry == nullptr) {
            reason = candidate + " has no entry " + WindowEntryName;
            break;
        }
        entry(programName, site.boardUrlPrefix.c_str(), site.todayApiPrefix.c_str());
        return 0; // not reached: the window ends the process
    }
    cli::WriteMessage("the window cannot start: " + reason);
    return 1;
}

} // namespace tovalen::app
