#include <cstdlib>
#include <string>
#include <vector>

#include "boards/site_addresses.h"
#include "cli/run_command_line.h"
#include "cli/standard_output.h"
#include "cli/window_launch.h"

// With arguments the command line answers; without, the window program takes this process over. libcurl is
// opened only by the commands that fetch a board, so the command line starts quickly, runs without a display
// and reads the history without loading the network's libraries.
int main(int argc, char** argv) {
    using namespace tovalen;
    if (argc > 1)
        return cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // The window reads the same variables; one that does not fit is said here, before any window appears.
    std::string error;
    boards::SiteAddressesFromEnvironment([](const char* name) -> const char* { return std::getenv(name); }, error);
    if (!error.empty()) {
        cli::WriteMessage(error);
        return cli::ExitUsage;
    }
    return cli::ExecWindowProgram();
}
