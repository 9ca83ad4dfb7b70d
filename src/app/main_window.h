#pragma once
// The program's one window: the board tree, the ranking list, the status bar and the keyword menu, with
// the handlers that pick a board, apply its refresh and act on a keyword.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "app/qt_list_control.h"
#include "app/window_services.h"
#include "boards/board_catalogue.h"
#include "boards/fetch_board.h"
#include "listcolour/cell_colour_registry.h"

class QAbstractItemDelegate;
class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class QStatusBar;
class QTableWidget;
class QTreeWidget;
class QUrl;

namespace tovalen::history {
class HistoryStore;
}

namespace tovalen::app {

class RefreshDelivery;

/// The fixed-size main window. Create it, call OnMainWindowCreated() once before showing it (the real-time
/// board's refresh then starts with the first paint), then show it. Everything here runs on the UI thread;
/// refreshes run on worker threads and come back through ApplyRefresh().
class MainWindow final : public QWidget, public listcolour::ParentWindow {
    Q_OBJECT
public:
    /// Opens an address in the browser; the default is QDesktopServices::openUrl.
    using UrlOpener = std::function<void(const QUrl&)>;

    static constexpr int ClientWidth = 439;
    static constexpr int ClientHeight = 566;

    /// `site` is the real site in the program; tests point it at a local server. `services` fetch the boards
    /// and show the history dialog.
    MainWindow(boards::SiteAddresses site, WindowServices services);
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

    /// Pops KeywordMenu up 3 pixels right of and below the mouse pointer.
    void ShowKeywordMenu();
    /// The menu key: pops KeywordMenu up at the selected row, wherever the mouse pointer is.
    void ShowKeywordMenuAtSelectedRow();
    void CopyKeyword();
    void OpenWebSearch();
    void OpenMicroblogSearch();
    /// KeywordMenu's history item: a non-modal HistoryDialog of the selected keyword on the board shown;
    /// nothing when no row is selected or the window has no history.
    void ShowKeywordHistory();
    /// Double-click in the ranking list: copies the keyword without a status text; nothing when no row
    /// is selected.
    void CopyKeywordQuietly();
    /// Column 1 of the selected row of the ranking list; empty when no row is selected.
    QString SelectedKeyword() const;

    const std::string& CurrentBoardUrl() const { return m_currentBoardUrl; }
    /// The number of the latest refresh started; results of any other number are stale.
    std::uint64_t LatestRequest() const { return m_latestRequest; }
    void SetUrlOpener(UrlOpener opener);
    /// Refreshes record their rows in `store` (on their worker threads) and the history item reads it; without
    /// a store, the default, nothing is recorded and the item is disabled.
    void SetHistory(std::shared_ptr<history::HistoryStore> store);

    /// Applies a finished refresh in one step (rows, cell colours, clipboard text, error message, the status
    /// line of a refresh that failed or that the history could not keep), or drops it when a newer refresh has
    /// been started since.
    void ApplyRefresh(std::uint64_t request, const boards::BoardOutcome& result, const std::string& historyLine = {});

    /// Puts the paint-time cell colour lookup on the ranking list; removed again when the window closes.
    bool InstallCellColourDraw() override;

signals:
    /// A refresh came back; `applied` is false when it was stale and dropped.
    void refreshDelivered(quint64 request, bool applied);
    /// The window has been painted for the first time and is still open: what can wait until the window
    /// is on the screen starts now.
    void firstPainted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBoardTree();
    void BuildRankList();
    void BuildKeywordMenu();
    void CentreOnScreen();
    int SelectedRow() const;
    void SetStatusText(const QString& text);
    /// Starts the refresh that OnMainWindowCreated asked for, unless it has started.
    void StartPendingFirstRefresh();
    void ShowSelectionOnlyWithFocus(bool focused);

    WindowServices m_services;
    boards::FetchOptions m_fetchOptions;
    int m_currentBoardId = 0;
    std::string m_currentBoardUrl;
    /// The status bar shows the line of a failed refresh (not a keyword action's text).
    bool m_refreshFailureShown = false;
    std::uint64_t m_latestRequest = 0;
    bool m_firstRefreshPending = false;
    bool m_firstPaintSeen = false;
    std::shared_ptr<RefreshDelivery> m_delivery;
    UrlOpener m_urlOpener;
    std::shared_ptr<history::HistoryStore> m_history;

    QTreeWidget* m_boardTree = nullptr;
    QTableWidget* m_rankList = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusText = nullptr;
    QMenu* m_keywordMenu = nullptr;
    QAction* m_historyAction = nullptr;
    QPointer<QMessageBox> m_errorMessage;

    std::unique_ptr<QtListControl> m_rankListControl;
    QAbstractItemDelegate* m_ownRankListDelegate = nullptr;
    QAbstractItemDelegate* m_cellColourDelegate = nullptr;
};

} // namespace tovalen::app
