// The window program. `tovalen` without arguments replaces itself with it; it reads no arguments, and the
// same environment variables as the command line point it at another site.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/window_program.h"
#include "boards/site_addresses.h"

int main(int /*argc*/, char** argv) {
    std::string error;
    tovalen::boards::SiteAddresses site = tovalen::boards::SiteAddressesFromEnvironment(
        [](const char* name) -> const char* { return std::getenv(name); }, error);
    if (!error.empty()) {
        std::fprintf(stderr, "tovalen: %s\n", error.c_str());
        return 2;
    }
    return tovalen::app::RunWindowProgram(argv[0], std::move(site));
}
