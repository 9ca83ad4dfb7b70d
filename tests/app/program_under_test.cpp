// The program as shipped, but fetching boards from the prefix given as the first argument; any input on
// standard input closes the window, as the user's close button would. With "first-paint" as the second
// argument it closes itself once the window has been painted (for start-up measurements).

#include <string_view>

#include <unistd.h>

#include <QSocketNotifier>

#include "app/main_window.h"
#include "app/program.h"
#include "close_after_first_paint.h"

using tovalen::testing::CloseAfterFirstPaint;

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const bool firstPaint = argc > 2 && std::string_view(argv[2]) == "first-paint";
    tovalen::app::RunProgram(argv[0], argv[1], [firstPaint](tovalen::app::MainWindow& window) {
        if (firstPaint) {
            window.installEventFilter(new CloseAfterFirstPaint(window));
            return;
        }
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
        QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input] {
            char buffer[64];
            [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            input->setEnabled(false);
            window.close();
        });
    });
}
