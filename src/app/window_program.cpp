#include "app/window_program.h"

#include <utility>

#include <QApplication>
#include <QIcon>

#include "app/main_window.h"
#include "history/history_store.h"
#include "listcolour/cell_colour_registry.h"

namespace tovalen::app {

WindowProgram::CellColours::CellColours() {
    listcolour::CreateCellColourRegistry();
}

WindowProgram::CellColours::~CellColours() {
    listcolour::ReleaseCellColourRegistry();
}

WindowProgram::WindowProgram(boards::SiteAddresses site, const std::string& historyPath, WatchFiles watchFiles)
    : m_window(std::make_unique<MainWindow>(std::move(site))) {
    // The file is opened by the first refresh that has rows to record, on its worker thread.
    if (!historyPath.empty())
        m_window->SetHistory(std::make_shared<history::HistoryStore>(historyPath));
    m_window->SetWatchFiles(std::move(watchFiles));
    // The icon is an SVG: Qt's SVG plugin and renderer load with it, so it waits until the window is on the
    // screen.
    MainWindow* window = m_window.get();
    QObject::connect(window, &MainWindow::firstPainted, window, [window] {
        window->setWindowIcon(QIcon::fromTheme(QStringLiteral("tovalen"), QIcon(QStringLiteral(":/tovalen.svg"))));
    });
}

WindowProgram::~WindowProgram() = default;

void WindowProgram::Show() {
    m_window->OnMainWindowCreated();
    m_window->show();
}

int RunWindowProgram(char* programName, boards::SiteAddresses site) {
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    QApplication application(qtArgc, qtArgv);
    WindowProgram program(std::move(site));
    program.Show();
    return QApplication::exec();
}

} // namespace tovalen::app
