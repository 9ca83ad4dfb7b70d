#pragma once
// The window program as it ships, from the cell colour registry to the first refresh.

#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/window_settings.h"
#include "boards/fetch_board.h"
#include "history/history_path.h"

namespace tovalen::app {

class TrayIcon;

/// Everything the window program sets up inside its QApplication: the process-wide cell colour registry
/// (released after the window), MainWindow fetching from `site` and recording into the history file at
/// `historyPath` (nothing is recorded when it is empty) and following the watch list of `watchFiles` (nothing
/// is matched without its path), the window's icon once it is painted, and the created
/// event. main() runs it; the window tests build the same, so they drive the window exactly as it ships.
class WindowProgram {
public:
    explicit WindowProgram(boards::SiteAddresses site, const std::string& historyPath = history::DefaultHistoryPath(),
                           WatchFiles watchFiles = DefaultWatchFiles(),
                           const std::string& settingsPath = DefaultSettingsPath());
    ~WindowProgram();
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    MainWindow& Window() { return *m_window; }
    /// The tray icon, made with the first paint where the desktop has a system tray; null before or without.
    TrayIcon* Tray() { return m_tray; }
    /// Raises the created event and shows the window; its first refresh starts with the first paint.
    void Show();

private:
    /// Holds the process-wide registry from before the window is created until after it is gone.
    struct CellColours {
        CellColours();
        ~CellColours();
    };

    CellColours m_cellColours;
    std::unique_ptr<MainWindow> m_window;
    TrayIcon* m_tray = nullptr; // a child of the window
};

/// Runs the window program inside a QApplication that sees the program name alone, so that no argument
/// changes what the program does; returns the exit status.
int RunWindowProgram(char* programName, boards::SiteAddresses site);

} // namespace tovalen::app
