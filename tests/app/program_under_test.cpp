// The program as shipped, but fetching boards from the prefix given as the first argument, and today's
// endpoint from the same server (/api/board); any input on standard input closes the window, as the user's
// close button would. With "first-paint" as the second argument it closes itself once the window has been
// painted, with "first-refresh" once the first refresh has come back (for start-up measurements).

#include <string>
#include <string_view>

#include <unistd.h>

#include <QSocketNotifier>

#include "app/main_window.h"
#include "app/program.h"
#include "close_after_first_paint.h"

using tovalen::testsupport::CloseAfterFirstPaint;

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string_view mode = argc > 2 ? argv[2] : "";
    tovalen::boards::SiteAddresses site;
    site.boardUrlPrefix = argv[1];
    const std::string_view boardPath = "/buzz?b=";
    site.todayApiPrefix =
        site.boardUrlPrefix.substr(0, site.boardUrlPrefix.rfind(boardPath)) + "/api/board?platform=pc&tab=";
    // No history: the tests' boards must not land in the history of whoever runs them.
    tovalen::app::RunProgram(
        argv[0], site, tovalen::app::LinkedWindowServices(),
        [mode](tovalen::app::MainWindow& window) {
            if (mode == "first-paint") {
                window.installEventFilter(new CloseAfterFirstPaint(window));
                return;
            }
            if (mode == "first-refresh") {
                QObject::connect(&window, &tovalen::app::MainWindow::refreshDelivered, &window, [&window] {
                    QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
                });
                return;
            }
            auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
            QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input] {
                char buffer[64];
                [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
                input->setEnabled(false);
                window.close();
            });
        },
        std::string());
}
