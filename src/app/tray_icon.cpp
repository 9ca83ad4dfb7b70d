/*
 * Builds the tray icon and its context menu, wiring each menu action to the window and the
 * keep-running choice to the settings. The menu is owned here, and the icon only points to it.
 * Whether closing the window keeps the program running is recomputed from two things each time:
 * whether the icon is visible and whether the keep-running box is checked. The icon stays out of
 * the tray until Show() is called, so until then the window is told that closing ends the program.
 */
#include "app/tray_icon.h"

#include <utility>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "app/auto_refresh.h"
#include "app/main_window.h"
#include "app/window_settings.h"

namespace tovalen::app {

using namespace Qt::StringLiterals;

// For example, with the icon hidden and keep-running chosen, the result is false: closing then
// ends the program, because nothing could bring the window back.
bool CloseKeepsRunning(bool trayIconShown, bool keepRunningChosen) {
    return trayIconShown && keepRunningChosen;
}

// The window is the QObject parent, so this object dies with the window; the menu has no parent
// and is freed through m_menu.
TrayIcon::TrayIcon(MainWindow& window, std::shared_ptr<WindowSettings> settings)
    : QObject(&window)
    , m_window(window)
    , m_settings(std::move(settings))
    , m_menu(std::make_unique<QMenu>()) {
    setObjectName(u"trayIcon"_s);
    m_menu->setObjectName(u"trayMenu"_s);

    QAction* showHide = m_menu->addAction(u"显示/隐藏窗口(&S)"_s, this, &TrayIcon::ToggleWindow);
    showHide->setObjectName(u"trayShowHide"_s);
    m_menu->addMenu(window.AutoRefreshChoice().Menu());
    QAction* watchList = m_menu->addAction(u"关注列表(&W)…"_s, &window, &MainWindow::ShowWatchListDialog);
    watchList->setObjectName(u"trayWatchList"_s);
    m_keepRunning = m_menu->addAction(u"关闭窗口时保持运行"_s);
    m_keepRunning->setObjectName(u"trayKeepRunning"_s);
    m_keepRunning->setCheckable(true);
    // Without a settings object, the box starts unchecked.
    m_keepRunning->setChecked(m_settings && m_settings->KeepRunningOnClose());
    // This is connected after setChecked, so setting the initial state neither saves the settings
    // nor updates the window.
    connect(m_keepRunning, &QAction::toggled, this, &TrayIcon::SetKeepRunning);
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(u"退出(&X)"_s, &window, &MainWindow::Quit);
    quit->setObjectName(u"trayQuit"_s);

    m_icon = new QSystemTrayIcon(this);
    m_icon->setToolTip(window.windowTitle());
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activation reasons, such as a double or middle click, do nothing here.
        if (reason == QSystemTrayIcon::Trigger)
            ToggleWindow();
    });
    connect(&window, &QWidget::windowTitleChanged, m_icon, &QSystemTrayIcon::setToolTip);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::Show() {
    // A theme icon named "tovalen" is used when the theme has one; the bundled SVG is used
    // otherwise.
    m_icon->setIcon(QIcon::fromTheme(u"tovalen"_s, QIcon(u":/tovalen.svg"_s)));
    m_icon->show();
    // This must come after show(), because UpdateCloseBehaviour reads the icon's visibility.
    UpdateCloseBehaviour();
}

bool TrayIcon::Visible() const {
    return m_icon->isVisible();
}

void TrayIcon::ToggleWindow() {
    // A minimized window counts as hidden even when isVisible(), so a click restores it instead of
    // hiding it.
    if (m_window.isVisible() && !m_window.isMinimized()) {
        m_window.hide();
        return;
    }
    m_window.showNormal();
    m_window.raise();
    m_window.activateWindow();
}

void TrayIcon::SetKeepRunning(bool keep) {
    if (m_settings)
        m_settings->SetKeepRunningOnClose(keep);
    // The window is updated even when there is no settings object to keep the choice.
    UpdateCloseBehaviour();
}

void TrayIcon::UpdateCloseBehaviour() {
    m_window.SetKeepRunningOnClose(CloseKeepsRunning(m_icon->isVisible(), m_keepRunning->isChecked()));
}

} // namespace tovalen::app
