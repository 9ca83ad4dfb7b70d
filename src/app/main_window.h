#pragma once
// The program's one window: the board tree, the ranking list, the status bar and the keyword menu, with
// the handlers that pick a board and apply its refresh.

#include <cstdint>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "app/board_refresher.h"
#include "app/keyword_menu.h"
#include "boards/fetch_board.h"
#include "listcolour/cell_colour_registry.h"

class QLabel;
class QMessageBox;
class QStatusBar;
class QTimer;
class QTreeWidget;

namespace tovalen::history {
class HistoryStore;
}

namespace tovalen::app {

class AutoRefresh;
class BoardRefresher;
class DesktopNotifier;
class RankListView;
class WatchListDialog;

/// Where the window keeps what the user follows: the watch list file and the folder of the record of announced
/// words. Without a watch list path nothing is matched; without a state folder nothing is announced.
struct WatchFiles {
    std::string watchList;
    std::string stateFolder;
};

/// The user's own: watch::DefaultWatchListPath() and watch::DefaultStateFolder().
WatchFiles DefaultWatchFiles();

/// The fixed-size main window. Create it, call OnMainWindowCreated() once before showing it (the real-time
/// board's refresh then starts with the first paint), then show it. Everything here runs on the UI thread;
/// refreshes run on the workers of a BoardRefresher that the window owns, and come back through
/// ApplyRefresh(). Closing the window stops and joins them.
class MainWindow final : public QWidget, public listcolour::ParentWindow {
    Q_OBJECT
public:
    using UrlOpener = KeywordMenu::UrlOpener;

    static constexpr int ClientWidth = 439;
    static constexpr int ClientHeight = 566;

    /// `site` is the real site in the program; tests point it at a local server.
    explicit MainWindow(boards::SiteAddresses site);
    ~MainWindow() override;

    /// The created event: points the program at the real-time board and starts its refresh with the
    /// window's first paint (two seconds later at the latest, should the window not be painted).
    void OnMainWindowCreated();
    /// Double-click in the board tree: switches to the tree's current node when it is a board and
    /// refreshes it; the root and the categories change nothing.
    void PickBoard();
    /// Starts a refresh of the current board and makes every earlier refresh stale.
    void StartRefresh();
    /// F5: empties the list and fetches the board that is shown again, as a double-click on it would.
    void RefreshShownBoard();

    /// Column 1 of the selected row of the ranking list; empty when no row is selected.
    QString SelectedKeyword() const;
    const std::string& CurrentBoardUrl() const { return m_currentBoardUrl; }
    /// The number of the latest refresh started; results of any other number are stale.
    std::uint64_t LatestRequest() const;
    void SetUrlOpener(UrlOpener opener);
    /// Refreshes record their rows in `store` (on their worker threads) and the history item reads it; without
    /// a store, the default, nothing is recorded and the item is disabled.
    void SetHistory(std::shared_ptr<history::HistoryStore> store);
    /// Follows the watch list at `files.watchList`: reads it now and after each edit from the window, matches
    /// every refresh against it and announces new matches on the desktop. Off (the default) without a path.
    void SetWatchFiles(WatchFiles files);
    /// Shows the window, raised, at board `boardId`: its tree node is selected and picked.
    void ShowBoard(int boardId);

    /// Applies a finished refresh in one step (rows, cell colours, clipboard text, error message, the status
    /// line of a refresh that failed or that the history could not keep), or drops it when a newer refresh has
    /// been started since.
    /// Matched rows are marked, and new matches (`watched.fresh`) announced.
    void ApplyRefresh(std::uint64_t request, const boards::BoardOutcome& outcome, const std::string& historyLine = {},
                      const WatchFindings& watched = {});

    /// Puts the paint-time cell colour lookup on the ranking list; removed again when the window closes.
    bool InstallCellColourDraw() override;

    /// The auto-refresh choice: the board tree's context menu, and the tray menu takes its actions.
    AutoRefresh& AutoRefreshChoice() { return *m_autoRefresh; }
    /// Closing the window (close button, Esc) only hides it when `keep` is true; the refreshes go on.
    void SetKeepRunningOnClose(bool keep) { m_keepRunningOnClose = keep; }
    /// Closes the window for good, whatever SetKeepRunningOnClose said: stops and joins the workers.
    void Quit();

public slots:
    /// Opens the watch list dialog (non-modal), or raises it when it is open.
    void ShowWatchListDialog();

signals:
    /// A refresh came back; `applied` is false when it was stale and dropped.
    void refreshDelivered(quint64 request, bool applied);
    /// The window has been painted for the first time and is still open: what can wait until the window
    /// is on the screen starts now.
    void firstPainted();
    /// The window has closed for good (not only hidden to keep the program running).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBoardTree();
    void CentreOnScreen();
    void SetStatusText(const QString& text);
    void ShowErrorMessages(const boards::PageEffects& effects);
    /// Starts the refresh that OnMainWindowCreated asked for, unless it has started.
    void StartPendingFirstRefresh();
    void ShowSelectionOnlyWithFocus(bool focused);
    /// Selects the row whose keyword is `keyword`, if the list has one.
    void SelectKeyword(const QString& keyword);
    /// Reads the watch list file and makes the matcher that the next refreshes use; returns the file's
    /// problems in one line, or "".
    QString ReloadWatchList();
    /// One notification for a refresh's new matches on the current board.
    void Announce(const WatchFindings& watched);

    boards::FetchOptions m_fetchOptions;
    int m_currentBoardId = 0;
    std::string m_currentBoardUrl;
    /// The status bar shows the line of a failed refresh (not a keyword action's text).
    bool m_refreshFailureShown = false;
    bool m_firstRefreshPending = false;
    bool m_firstPaintSeen = false;
    /// The status bar shows that a refresh is under way.
    bool m_busyShown = false;
    QString m_textBeforeBusy;
    bool m_keepRunningOnClose = false;
    bool m_quitting = false;
    /// The latest refresh that the auto-refresh started, not the user.
    std::uint64_t m_autoRequest = 0;
    std::shared_ptr<history::HistoryStore> m_history;
    WatchFiles m_watchFiles;
    /// Shared with the workers, which only read it; replaced, never changed, when the file is edited.
    std::shared_ptr<const watch::WatchMatcher> m_watchMatcher;
    /// Why announcing failed is said once a run; so is why the record of announced words cannot be kept.
    bool m_notShownSaid = false;
    bool m_recordProblemSaid = false;

    QTreeWidget* m_boardTree = nullptr;
    RankListView* m_rankList = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusText = nullptr;
    KeywordMenu* m_keywordMenu = nullptr;
    QPointer<QMessageBox> m_errorMessage;
    BoardRefresher* m_refresher = nullptr;
    AutoRefresh* m_autoRefresh = nullptr;
    QTimer* m_busyDelay = nullptr;
    DesktopNotifier* m_notifier = nullptr;
    QPointer<WatchListDialog> m_watchListDialog;
};

} // namespace tovalen::app
