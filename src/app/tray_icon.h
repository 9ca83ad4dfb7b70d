#pragma once
// The icon in the desktop's system tray, with the window's menu for when the window is hidden.

#include <memory>

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tovalen::app {

class MainWindow;
class WindowSettings;

/// Whether closing the window (close button, Esc) only hides it and the program runs on: only when the tray
/// icon is shown, so that the window can be brought back, and the user chose so.
bool CloseKeepsRunning(bool trayIconShown, bool keepRunningChosen);

/// The tray icon of `window`: a click shows or hides the window; its menu shows or hides it, offers the
/// auto-refresh choices and the watch list, "关闭窗口时保持运行" (checkable, saved in `settings`) and quit. Create
/// it only where QSystemTrayIcon::isSystemTrayAvailable(); Show() puts it in the tray. Use it on the UI thread.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    TrayIcon(MainWindow& window, std::shared_ptr<WindowSettings> settings);
    ~TrayIcon() override;

    /// Puts the icon in the tray and tells the window whether closing it keeps the program running.
    void Show();
    QMenu* Menu() const { return m_menu.get(); }
    bool Visible() const;

private:
    void ToggleWindow();
    void SetKeepRunning(bool keep);
    void UpdateCloseBehaviour();

    MainWindow& m_window;
    std::shared_ptr<WindowSettings> m_settings;
    std::unique_ptr<QMenu> m_menu; // a menu with no parent widget; the tray icon only refers to it
    QSystemTrayIcon* m_icon = nullptr;
    QAction* m_keepRunning = nullptr;
};

} // namespace tovalen::app
