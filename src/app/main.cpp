#include <string>
#include <vector>

#include "app/program.h"
#include "boards/fetch_board.h"
#include "cli/run_command_line.h"

// Without arguments the window opens; with any, the command line answers and no GUI application is
// created, so it runs without a display.
int main(int argc, char** argv) {
    if (argc > 1)
        return tovalen::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    tovalen::app::RunProgram(argv[0], tovalen::boards::SiteAddresses{});
}
