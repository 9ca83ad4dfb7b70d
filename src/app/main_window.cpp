#include "app/main_window.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include "app/auto_refresh.h"
#include "app/board_refresher.h"
#include "app/desktop_notifier.h"
#include "app/rank_list_view.h"
#include "app/watch_list_dialog.h"
#include "boards/board_catalogue.h"
#include "text/gbk_codec.h"
#include "text/visible_controls.h"
#include "watch/announced_words.h"
#include "watch/notification.h"
#include "watch/watch_list.h"

namespace tovalen::app {

using namespace Qt::StringLiterals;
using boards::BoardCatalogue;
using boards::BoardNode;

namespace {

constexpr int BoardIdRole = Qt::UserRole;

constexpr QRect BoardTreeGeometry(0, 0, 120, 545);
constexpr QRect RankListGeometry(120, 0, 319, 546);
constexpr int StatusBarHeight = 20;
// A window that is not painted by then (never shown, or hidden from the start) fetches its first board anyway.
constexpr int FirstRefreshLatestMs = 2000;
// A refresh that takes longer than this says so in the status bar; a quick one does not flash the line.
constexpr int BusyLineDelayMs = 300;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The old site's pages, messages and clipboard texts are GBK.
QString FromGbk(std::string_view text) {
    return QString::fromStdU16String(text::DecodeGb18030(text));
}

void SetViewColours(QWidget* view, const QColor& text, const QColor& base) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, base);
    view->setPalette(palette);
}

// The board as the command line's notifications name it: its name where that is unique among the boards, else
// with its category ("电影/全部").
std::string AnnouncedBoardLabel(int boardId) {
    const BoardNode* board = boards::FindBoard(boardId);
    if (!board)
        return boards::QualifiedBoardName(boardId);
    const auto& catalogue = BoardCatalogue();
    const auto sameText = std::count_if(catalogue.begin(), catalogue.end(), [board](const BoardNode& node) {
        return node.level == 3 && node.boardId > 0 && node.text == board->text;
    });
    return sameText > 1 ? boards::QualifiedBoardName(boardId) : std::string(board->text);
}

} // namespace

WatchFiles DefaultWatchFiles() {
    return {watch::DefaultWatchListPath(), watch::DefaultStateFolder()};
}

MainWindow::MainWindow(boards::SiteAddresses site)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(u"mainWindow"_s);
    m_fetchOptions.site = std::move(site);
    // Named after the real-time board, which OnMainWindowCreated fetches.
    setWindowTitle(FromUtf8(boards::BoardCaption(boards::FindBoard(boards::RealtimeBoardId)->text)));
    setFixedSize(ClientWidth, ClientHeight);

    // Children in this order make Tab go from the tree to the list and back.
    BuildBoardTree();
    m_rankList = new RankListView(*this, this);
    m_rankList->setGeometry(RankListGeometry);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(u"statusBar"_s);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setGeometry(0, ClientHeight - StatusBarHeight, ClientWidth, StatusBarHeight);
    m_statusText = new QLabel(m_statusBar);
    m_statusText->setObjectName(u"statusText"_s);
    // Status lines quote keywords and servers: "<b>" in one is text, never markup.
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusBar->addWidget(m_statusText, 1);

    m_keywordMenu = new KeywordMenu(*m_rankList, this);
    connect(m_keywordMenu, &KeywordMenu::statusText, this, &MainWindow::SetStatusText);
    // Today's keywords are headlines longer than their column: the selected row's whole keyword shows in the
    // status bar, so the keyboard reaches it as the mouse does through the cell's tooltip.
    connect(m_rankList, &QTableWidget::itemSelectionChanged, this, [this] {
        if (const QString keyword = m_rankList->SelectedKeyword(); !keyword.isEmpty())
            SetStatusText(keyword);
    });

    // Esc without modifiers closes the window wherever the focus is in it; Ctrl, Shift or Alt with Esc
    // is another key sequence and does nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WindowShortcut);
    connect(refresh, &QShortcut::activated, this, &MainWindow::RefreshShownBoard);

    // The tree's focus changes and the double-clicks and right-clicks of both views reach eventFilter.
    m_boardTree->installEventFilter(this);
    m_boardTree->viewport()->installEventFilter(this);
    m_rankList->installEventFilter(this);
    m_rankList->viewport()->installEventFilter(this);

    m_refresher = new BoardRefresher(
        [this](std::uint64_t request, const boards::BoardOutcome& outcome, const std::string& historyLine,
               const WatchFindings& watched) { ApplyRefresh(request, outcome, historyLine, watched); },
        this);
    m_notifier = new DesktopNotifier(this);
    connect(m_notifier, &DesktopNotifier::activated, this, &MainWindow::ShowBoard);
    connect(m_keywordMenu, &KeywordMenu::watchListChanged, this, [this] { ReloadWatchList(); });
    connect(m_keywordMenu, &KeywordMenu::watchListRequested, this, &MainWindow::ShowWatchListDialog);

    // An auto-refresh leaves the rows in place until the new ones come, unlike F5.
    m_autoRefresh = new AutoRefresh(this);
    connect(m_autoRefresh, &AutoRefresh::due, this, [this] {
        if (m_currentBoardId <= 0)
            return;
        StartRefresh();
        m_autoRequest = m_refresher->Latest();
    });
    m_busyDelay = new QTimer(this);
    m_busyDelay->setSingleShot(true);
    m_busyDelay->setInterval(BusyLineDelayMs);
    connect(m_busyDelay, &QTimer::timeout, this, [this] {
        // What the line said before comes back when the refresh goes well, unless it was an earlier failure.
        const QString before = m_refreshFailureShown ? QString() : m_statusText->text();
        SetStatusText(u"正在刷新…"_s);
        m_textBeforeBusy = before;
        m_busyShown = true;
    });

    CentreOnScreen();
}

MainWindow::~MainWindow() {
    // The workers end before the widgets that their results would reach.
    m_refresher->Stop();
}

void MainWindow::BuildBoardTree() {
    m_boardTree = new QTreeWidget(this);
    m_boardTree->setObjectName(u"boardTree"_s);
    m_boardTree->setGeometry(BoardTreeGeometry);
    m_boardTree->setHeaderHidden(true);
    m_boardTree->setColumnCount(1);
    m_boardTree->setRootIsDecorated(false);
    // Every row has the same font size, so the tree lays itself out from one row's height instead of
    // shaping all hundred labels before the first paint.
    m_boardTree->setUniformRowHeights(true);
    m_boardTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_boardTree->setSelectionMode(QAbstractItemView::SingleSelection);
    SetViewColours(m_boardTree, Qt::black, Qt::white);

    // Each node remembers its BoardId; its parent is the latest node one level up.
    QTreeWidgetItem* latestAtLevel[4] = {};
    QTreeWidgetItem* selected = nullptr;
    int position = 0;
    for (const BoardNode& node : BoardCatalogue()) {
        QTreeWidgetItem* item =
            node.level <= 1 ? new QTreeWidgetItem(m_boardTree) : new QTreeWidgetItem(latestAtLevel[node.level - 1]);
        item->setText(0, FromUtf8(node.text));
        item->setData(0, BoardIdRole, node.boardId);
        if (node.bold) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
        }
        latestAtLevel[node.level] = item;
        if (position == 1)
            selected = item;
        ++position;
    }
    position = 0;
    for (QTreeWidgetItemIterator it(m_boardTree); *it; ++it, ++position) {
        if (BoardCatalogue()[static_cast<std::size_t>(position)].open)
            (*it)->setExpanded(true);
    }
    m_boardTree->setCurrentItem(selected);

    ShowSelectionOnlyWithFocus(false);
}

// The outer frame is centred when the platform knows the frame before the first show; otherwise (X11
// learns it only from the window manager) the client area is, a few pixels off at most.
void MainWindow::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    create();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect area = screen->geometry();
    const QSize outer = size().grownBy(frame);
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void MainWindow::OnMainWindowCreated() {
    m_currentBoardId = boards::RealtimeBoardId;
    m_currentBoardUrl = boards::BoardUrl(m_currentBoardId, m_fetchOptions.site.boardUrlPrefix);
    // The refresh waits for the first paint (paintEvent): its download opens libcurl and the TLS library,
    // which would otherwise compete with the window's start-up for the cores and the memory.
    m_firstRefreshPending = true;
    QTimer::singleShot(FirstRefreshLatestMs, this, &MainWindow::StartPendingFirstRefresh);
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_firstPaintSeen)
        return;
    m_firstPaintSeen = true;
    // Queued, so the children paint and the window shows first; a window closed by then does nothing more.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible())
                return;
            emit firstPainted();
            StartPendingFirstRefresh();
        },
        Qt::QueuedConnection);
}

void MainWindow::PickBoard() {
    const QTreeWidgetItem* node = m_boardTree->currentItem();
    if (!node)
        return;
    const int boardId = node->data(0, BoardIdRole).toInt();
    if (boardId == 0)
        return;
    m_rankList->Clear();
    // A pick before the first paint comes after the real-time board's refresh, as the created event asked
    // for that one first.
    StartPendingFirstRefresh();
    m_currentBoardId = boardId;
    m_currentBoardUrl = boards::BoardUrl(boardId, m_fetchOptions.site.boardUrlPrefix);
    setWindowTitle(FromUtf8(boards::CaptionPrefix) + node->text(0));
    StartRefresh();
}

void MainWindow::StartPendingFirstRefresh() {
    if (m_firstRefreshPending)
        StartRefresh();
}

void MainWindow::StartRefresh() {
    // Any refresh of the current board is the one the created event asked for, if that is still pending.
    m_firstRefreshPending = false;
    m_keywordMenu->SetBoard(m_currentBoardId);
    // A newer request makes every older one stale: its rows, colours and clipboard text are dropped
    // when they arrive, so two boards never mix in the list.
    if (m_refresher->Start(m_currentBoardId, m_fetchOptions, m_history,
                           WatchSetup{m_watchMatcher, m_watchFiles.stateFolder}) != 0)
        m_busyDelay->start();
    // Every refresh, whatever started it, puts the next auto-refresh the chosen minutes away.
    m_autoRefresh->Restart();
}

// Before the first refresh there is no board to show again.
void MainWindow::RefreshShownBoard() {
    if (m_currentBoardId <= 0)
        return;
    m_rankList->Clear();
    StartRefresh();
}

std::uint64_t MainWindow::LatestRequest() const {
    return m_refresher->Latest();
}

void MainWindow::ApplyRefresh(std::uint64_t request, const boards::BoardOutcome& outcome,
                              const std::string& historyLine, const WatchFindings& watched) {
    if (request != m_refresher->Latest()) {
        // Never shown, so not announced either: a later refresh announces its words.
        m_refresher->ForgetAnnounced(watched, m_watchFiles.stateFolder);
        emit refreshDelivered(request, false);
        return;
    }
    m_busyDelay->stop();
    // An auto-refresh replaces rows that are still shown: the keyword the user selected stays selected.
    const QString selected = m_rankList->SelectedKeyword();
    m_rankList->Clear();
    const int firstRow = m_rankList->rowCount();
    m_rankList->ShowRows(outcome.rows, outcome.effects.strayColours);
    m_rankList->MarkWatched(firstRow, watched.matches);
    if (!selected.isEmpty())
        SelectKeyword(selected);
    // What the user copied is not replaced behind their back by a refresh they did not ask for.
    if (const auto& text = outcome.effects.clipboardText; text && request != m_autoRequest)
        SetClipboardText(FromGbk(*text));
    ShowErrorMessages(outcome.effects);

    // A refresh that ends without rows, or whose download failed, says why; so does one that the history
    // could not keep. One that went well leaves the status bar alone, but takes away the line of an earlier
    // failure, which no longer holds.
    if (const std::string& line = outcome.statusLine.empty() ? historyLine : outcome.statusLine; !line.empty()) {
        SetStatusText(FromUtf8(line));
        m_refreshFailureShown = true;
    } else if (m_busyShown) {
        m_statusText->setText(m_textBeforeBusy);
        m_busyShown = false;
    } else if (m_refreshFailureShown) {
        SetStatusText(QString());
    }
    Announce(watched);
    emit refreshDelivered(request, true);
}

// The box does not block: it needs no nested event loop inside an apply (which a later result could
// re-enter) and, as the box of the original design had no owner, the window stays usable.
void MainWindow::ShowErrorMessages(const boards::PageEffects& effects) {
    for (const boards::Message& message : effects.messages) {
        auto* box = new QMessageBox(QMessageBox::Critical, FromGbk(message.caption), FromGbk(message.text),
                                    QMessageBox::Ok, this);
        box->setObjectName(u"errorMessage"_s);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
        m_errorMessage = box;
    }
}

bool MainWindow::InstallCellColourDraw() {
    return m_rankList->InstallCellColourDraw();
}

QString MainWindow::SelectedKeyword() const {
    return m_rankList->SelectedKeyword();
}

void MainWindow::SetHistory(std::shared_ptr<history::HistoryStore> store) {
    m_history = store;
    m_keywordMenu->SetHistory(std::move(store));
}

void MainWindow::SetWatchFiles(WatchFiles files) {
    m_watchFiles = std::move(files);
    m_keywordMenu->SetWatchListPath(m_watchFiles.watchList);
    // The file's problems are said when the window starts; after an edit, the edit's own line stands.
    if (const QString problems = ReloadWatchList(); !problems.isEmpty())
        SetStatusText(problems);
}

// On the UI thread, as the user edits it: a small file read at once, and the matcher the next refreshes take.
QString MainWindow::ReloadWatchList() {
    if (m_watchFiles.watchList.empty()) {
        m_watchMatcher.reset();
        return {};
    }
    const watch::WatchList list = watch::WatchList::Load(m_watchFiles.watchList);
    m_watchMatcher = std::make_shared<const watch::WatchMatcher>(list.Words());
    if (m_watchListDialog)
        m_watchListDialog->Reload();
    return ProblemsLine(list.Problems());
}

void MainWindow::ShowWatchListDialog() {
    if (m_watchFiles.watchList.empty())
        return;
    if (!m_watchListDialog) {
        m_watchListDialog = new WatchListDialog(m_watchFiles.watchList, this);
        m_watchListDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_watchListDialog, &WatchListDialog::changed, this, [this] { ReloadWatchList(); });
    }
    m_watchListDialog->show();
    m_watchListDialog->raise();
    m_watchListDialog->activateWindow();
}

void MainWindow::Announce(const WatchFindings& watched) {
    if (!watched.problem.empty() && !m_recordProblemSaid) {
        SetStatusText(u"未发送通知："_s + FromUtf8(watched.problem));
        m_recordProblemSaid = true;
    }
    if (watched.fresh.empty())
        return;
    const watch::Notification notification =
        watch::AnnouncementFor(AnnouncedBoardLabel(watched.boardId), watched.fresh);
    m_notifier->Send(notification, watched.boardId, [this, watched](const QString& why) {
        // Taken back on a worker: the record's lock may be held by another program for a moment.
        m_refresher->ForgetAnnounced(watched, m_watchFiles.stateFolder);
        if (!m_notShownSaid) {
            m_notShownSaid = true;
            SetStatusText(u"未发送通知："_s + why);
        }
    });
}

void MainWindow::ShowBoard(int boardId) {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    for (QTreeWidgetItemIterator it(m_boardTree); *it; ++it) {
        if ((*it)->data(0, BoardIdRole).toInt() != boardId)
            continue;
        for (QTreeWidgetItem* parent = (*it)->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        m_boardTree->setCurrentItem(*it);
        m_boardTree->scrollToItem(*it);
        PickBoard();
        return;
    }
}

void MainWindow::SetUrlOpener(UrlOpener opener) {
    m_keywordMenu->SetUrlOpener(std::move(opener));
}

void MainWindow::SetStatusText(const QString& text) {
    // A control character from outside text (a reason phrase, a keyword) is shown as an escape and never
    // breaks the one line.
    const QByteArray utf8 = text.toUtf8();
    const std::string visible =
        text::VisibleControls(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    m_statusText->setText(FromUtf8(visible));
    m_refreshFailureShown = false;
    m_busyShown = false;
}

void MainWindow::SelectKeyword(const QString& keyword) {
    for (int row = 0; row < m_rankList->rowCount(); ++row) {
        if (const QTableWidgetItem* item = m_rankList->item(row, 1); item && item->text() == keyword) {
            m_rankList->selectRow(row);
            return;
        }
    }
}

// Like the original tree, the selection shows only while the tree has the keyboard focus.
void MainWindow::ShowSelectionOnlyWithFocus(bool focused) {
    QPalette palette = m_boardTree->palette();
    const QPalette standard = QApplication::palette(m_boardTree);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight,
                         focused ? standard.color(group, QPalette::Highlight) : palette.color(group, QPalette::Base));
        palette.setColor(group, QPalette::HighlightedText,
                         focused ? standard.color(group, QPalette::HighlightedText)
                                 : palette.color(group, QPalette::Text));
    }
    m_boardTree->setPalette(palette);
}

void MainWindow::Quit() {
    m_quitting = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // With the tray icon, the user may have chosen to keep the program running: the window only hides, and
    // its refreshes go on.
    if (m_keepRunningOnClose && !m_quitting) {
        event->ignore();
        hide();
        return;
    }
    m_autoRefresh->Stop();
    m_busyDelay->stop();
    // The downloads end now and their workers are joined: the window goes at once, and nothing runs on
    // after it.
    m_refresher->Stop();
    // The colour hook goes first; whatever the list paints afterwards is in its own colours.
    m_rankList->RemoveCellColourDraw();
    if (m_errorMessage)
        m_errorMessage->close();
    QWidget::closeEvent(event);
    emit closed();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_boardTree && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        ShowSelectionOnlyWithFocus(type == QEvent::FocusIn);
    } else if (type == QEvent::MouseButtonDblClick &&
               static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton) {
        // Only the left button picks or copies; the views' own handling goes on.
    } else if (watched == m_boardTree->viewport() && type == QEvent::MouseButtonDblClick) {
        // The tree's own handling (opening or closing a category) goes on afterwards.
        PickBoard();
    } else if (watched == m_rankList->viewport() && type == QEvent::MouseButtonDblClick) {
        m_keywordMenu->CopyKeywordQuietly();
    } else if ((watched == m_boardTree || watched == m_boardTree->viewport()) && type == QEvent::ContextMenu) {
        const auto* menuEvent = static_cast<const QContextMenuEvent*>(event);
        m_autoRefresh->Menu()->popup(menuEvent->reason() == QContextMenuEvent::Keyboard
                                         ? m_boardTree->viewport()->mapToGlobal(QPoint(0, 0))
                                         : menuEvent->globalPos());
        return true;
    } else if ((watched == m_rankList || watched == m_rankList->viewport()) && type == QEvent::ContextMenu) {
        // The menu key sends its event to the list itself, a right-click to its viewport.
        if (static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            m_keywordMenu->PopUpAtSelectedRow();
        else
            m_keywordMenu->PopUpAtPointer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tovalen::app
