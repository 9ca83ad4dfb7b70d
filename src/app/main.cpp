#include <cstdlib>
#include <string>
#include <vector>

#include "app/module_loader.h"
#include "app/window_loader.h"
#include "cli/command_line.h"
#include "cli/run_command_line.h"
#include "cli/standard_output.h"

// Without arguments the window opens; with any, the command line answers. The window's code and Qt are
// loaded only for the window, and libcurl with the scrapers only to fetch a board, so the command line starts
// quickly, runs without a display, and reads the history without loading the network's libraries.
int main(int argc, char** argv) {
    if (argc > 1)
        return tovalen::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                            tovalen::app::FetchBoardThroughModule);
    std::string error;
    const tovalen::boards::SiteAddresses site = tovalen::cli::SiteAddressesFromEnvironment(
        [](const char* name) -> const char* { return std::getenv(name); }, error);
    if (!error.empty()) {
        tovalen::cli::WriteMessage(error);
        return tovalen::cli::ExitUsage;
    }
    return tovalen::app::RunWindow(argv[0], site);
}
