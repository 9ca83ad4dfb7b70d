// Preloaded (LD_PRELOAD) by startup.sh into every run. It links no Qt: in a process whose program links Qt
// (the window program, the baselines) it loads first_paint_exit from beside itself, which watches for the
// first paint; in any other process it does nothing. The command line `tovalen` replaces itself with the
// window program and maps no Qt library before it does; a preloaded library that linked Qt would make it map
// Qt twice, once in each program, and the figure would no longer be the shipped program's.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

namespace {

const char ShimName[] = "libfirst_paint_exit.so";

__attribute__((constructor)) void LoadFirstPaintExitIntoQtPrograms() {
    // Every library that the program links is mapped before any constructor runs.
    void* qtCore = dlopen("libQt6Core.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (qtCore == nullptr)
        return;
    dlclose(qtCore);
    static const char anchor = 0;
    Dl_info self{};
    std::string path = dladdr(&anchor, &self) != 0 && self.dli_fname != nullptr ? self.dli_fname : "";
    path.erase(path.rfind('/') + 1);
    path += ShimName;
    // Without it the window would never close and the run would wait for ever.
    if (dlopen(path.c_str(), RTLD_NOW) == nullptr) {
        std::fprintf(stderr, "first_paint_preload: %s\n", dlerror());
        std::_Exit(5);
    }
}

} // namespace
