#include <cstdlib>
#include <string>
#include <vector>

#include "app/window_loader.h"
#include "cli/command_line.h"
#include "cli/run_command_line.h"
#include "cli/standard_output.h"

// Without arguments the window opens; with any, the command line answers. The window's code and Qt are
// loaded only for the window, so the command line starts quickly and runs without a display.
int main(int argc, char** argv) {
    if (argc > 1)
        return tovalen::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    std::string error;
    const tovalen::boards::SiteAddresses site = tovalen::cli::SiteAddressesFromEnvironment(
        [](const char* name) -> const char* { return std::getenv(name); }, error);
    if (!error.empty()) {
        tovalen::cli::WriteMessage(error);
        return tovalen::cli::ExitUsage;
    }
    return tovalen::app::RunWindow(argv[0], site);
}
