#pragma once
// KeywordMenu: the ranking list's right-click menu and what its items do with the selected keyword.

#include <functional>
#include <memory>
#include <string>

#include <QMenu>

class QUrl;

namespace tovalen::history {
class HistoryStore;
}

namespace tovalen::app {

class RankListView;

/// The menu of the ranking list's keywords: copy, web search, microblog search, the keyword's history and
/// following it, each acting on the list's selected row, and the watch list dialog. What an item has to say
/// goes out through statusText.
class KeywordMenu final : public QMenu {
    Q_OBJECT
public:
    /// Opens an address in the browser; the default is QDesktopServices::openUrl.
    using UrlOpener = std::function<void(const QUrl&)>;

    KeywordMenu(RankListView& list, QWidget* parent);

    /// Pops the menu up 3 pixels right of and below the mouse pointer.
    void PopUpAtPointer();
    /// Pops the menu up at the selected row (scrolled into view first), wherever the mouse pointer is; at
    /// the list's top left corner when no row is selected.
    void PopUpAtSelectedRow();

    void CopyKeyword();
    void OpenWebSearch();
    void OpenMicroblogSearch();
    /// A non-modal history dialog of the selected keyword on board `m_boardId`; nothing when no row is selected
    /// or there is no history.
    void ShowKeywordHistory();
    /// Copies the selected keyword without a status text; nothing when no row is selected, which would
    /// replace what the user had on the clipboard with an empty text.
    void CopyKeywordQuietly();
    /// Adds the selected keyword to the watch list file and saves it; the status text says so, or why not.
    /// Nothing when no row is selected.
    void WatchKeyword();

    void SetUrlOpener(UrlOpener opener);
    /// Without a history, the default, the history item is disabled.
    void SetHistory(std::shared_ptr<history::HistoryStore> store);
    /// The board whose history the history item shows.
    void SetBoard(int boardId) { m_boardId = boardId; }
    /// The watch list file that the watch item adds to; without one, the default, the watch items are disabled.
    void SetWatchListPath(std::string path);

signals:
    void statusText(const QString& text);
    /// The watch item saved the watch list file.
    void watchListChanged();
    /// The watch list item was chosen.
    void watchListRequested();

private:
    RankListView& m_list;
    UrlOpener m_urlOpener;
    std::shared_ptr<history::HistoryStore> m_history;
    QAction* m_historyAction = nullptr;
    QAction* m_watchAction = nullptr;
    QAction* m_watchListAction = nullptr;
    std::string m_watchListPath;
    int m_boardId = 0;
};

/// Replaces the clipboard's text; true when reading it back gives the same text (a platform without a
/// usable clipboard keeps its old content).
bool SetClipboardText(const QString& text);

} // namespace tovalen::app
