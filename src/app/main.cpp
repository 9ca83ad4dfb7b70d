#include "app/board_catalogue.h"
#include "app/program.h"

int main(int /*argc*/, char** argv) {
    tovalen::app::RunProgram(argv[0], std::string(tovalen::app::BoardUrlPrefix));
}
