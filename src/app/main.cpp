#include "app/program.h"
#include "boards/board_catalogue.h"

int main(int /*argc*/, char** argv) {
    tovalen::app::RunProgram(argv[0], std::string(tovalen::boards::BoardUrlPrefix));
}
