/*
 * Loads the window module and calls its entry point, which never returns once it is found;
 * otherwise it reports why the module could not be loaded.
 */
#include "app/window_loader.h"

#include <string>

#include "app/module_loader.h"
#include "app/window_module.h"
#include "cli/standard_output.h"

namespace tovalen::app {

int RunWindow(char* programName, const boards::SiteAddresses& site) {
    std::string reason;
    if (auto* entry = reinterpret_cast<WindowEntry*>(LoadModuleEntry(WindowModuleFile, WindowEntryName, reason)))
        entry(programName, site.boardUrlPrefix.c_str(), site.todayApiPrefix.c_str()); // ends the process
    // This is reached only when loading failed, and reason then holds the loader's explanation.
    cli::WriteMessage("the window cannot start: " + reason);
    return 1;
}

} // namespace tovalen::app
