#include "app/program.h"
#include "boards/fetch_board.h"

int main(int /*argc*/, char** argv) {
    tovalen::app::RunProgram(argv[0], tovalen::boards::SiteAddresses{});
}
