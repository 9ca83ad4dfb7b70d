#include "app/program.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include <QApplication>
#include <QIcon>

#include "app/main_window.h"
#include "listcolour/cell_colour_registry.h"

namespace tovalen::app {

void RunProgram(char* programName, boards::SiteAddresses site, WindowServices services,
                const std::function<void(MainWindow&)>& whenShown, const std::string& historyPath) {
    // Qt sees the program name alone, so no argument changes what the program does.
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    int exitCode = 0;
    {
        QApplication application(qtArgc, qtArgv);
        listcolour::CreateCellColourRegistry();
        std::at_quick_exit(listcolour::ReleaseCellColourRegistry);

        MainWindow window(std::move(site), services);
        // The file is opened by the first refresh that has rows to record, on its worker thread.
        if (!historyPath.empty())
            window.SetHistory(std::make_shared<history::HistoryStore>(historyPath));
        // The icon is an SVG: Qt's SVG plugin and renderer load with it, so it waits until the window is on
        // the screen.
        QObject::connect(&window, &MainWindow::firstPainted, &window, [&window] {
            window.setWindowIcon(QIcon::fromTheme(QStringLiteral("tovalen"), QIcon(QStringLiteral(":/tovalen.svg"))));
        });
        window.OnMainWindowCreated();
        window.show();
        if (whenShown)
            whenShown(window);
        exitCode = QApplication::exec();
    }
    // Runs the registered clean-up and ends at once, without waiting for refreshes still running.
    std::quick_exit(exitCode);
}

} // namespace tovalen::app
