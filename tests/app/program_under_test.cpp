// The program as shipped, but fetching boards from the prefix given as the first argument; any input on
// standard input closes the window, as the user's close button would.

#include <unistd.h>

#include <QSocketNotifier>

#include "app/main_window.h"
#include "app/program.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    tovalen::app::RunProgram(argv[0], argv[1], [](tovalen::app::MainWindow& window) {
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
        QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input] {
            char buffer[64];
            [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            input->setEnabled(false);
            window.close();
        });
    });
}
