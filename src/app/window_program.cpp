#include "app/window_program.h"

#include <utility>

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

#include "app/auto_refresh.h"
#include "app/main_window.h"
#include "app/tray_icon.h"
#include "app/window_settings.h"
#include "history/history_store.h"
#include "listcolour/cell_colour_registry.h"

namespace tovalen::app {

WindowProgram::CellColours::CellColours() {
    listcolour::CreateCellColourRegistry();
}

WindowProgram::CellColours::~CellColours() {
    listcolour::ReleaseCellColourRegistry();
}

WindowProgram::WindowProgram(boards::SiteAddresses site, const std::string& historyPath, WatchFiles watchFiles,
                             const std::string& settingsPath)
    : m_window(std::make_unique<MainWindow>(std::move(site))) {
    // The file is opened by the first refresh that has rows to record, on its worker thread.
    if (!historyPath.empty())
        m_window->SetHistory(std::make_shared<history::HistoryStore>(historyPath));
    m_window->SetWatchFiles(std::move(watchFiles));
    auto settings = std::make_shared<WindowSettings>(settingsPath);
    m_window->AutoRefreshChoice().UseSettings(settings);
    // The icon is an SVG: Qt's SVG plugin and renderer load with it, so it waits until the window is on the
    // screen.
    MainWindow* window = m_window.get();
    QObject::connect(window, &MainWindow::firstPainted, window, [this, window, settings] {
        window->setWindowIcon(QIcon::fromTheme(QStringLiteral("tovalen"), QIcon(QStringLiteral(":/tovalen.svg"))));
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return;
        m_tray = new TrayIcon(*window, settings);
        m_tray->Show();
        // The window may be hidden while a dialog of it closes: the program ends when the window closes for good
        // (or Quit in the tray menu), not when the last visible window goes.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QObject::connect(window, &MainWindow::closed, window, &QCoreApplication::quit, Qt::QueuedConnection);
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
