#include "app/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include "app/cell_colour_delegate.h"
#include "app/refresh_delivery.h"
#include "app/refresh_worker.h"
#include "app/search_address.h"
#include "history/history_store.h"
#include "text/gbk_codec.h"

namespace tovalen::app {

using namespace Qt::StringLiterals;
using boards::BoardCatalogue;
using boards::BoardNode;
using boards::RefreshBuffer;

namespace {

constexpr int BoardIdRole = Qt::UserRole;

constexpr QRect BoardTreeGeometry(0, 0, 120, 545);
constexpr QRect RankListGeometry(120, 0, 319, 546);
constexpr int StatusBarHeight = 20;
// A window that is not painted by then (never shown, or hidden from the start) fetches its first board anyway.
constexpr int FirstRefreshLatestMs = 2000;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The program's texts are GBK; text from today's ranking site is GB18030, which decodes GBK alike.
QString FromGbk(std::string_view text) {
    return QString::fromStdU16String(text::DecodeGb18030(text));
}

// The clipboard "took" the text when reading it back gives the same text; a platform without a usable
// clipboard keeps its old content.
bool SetClipboardText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    return clipboard->text() == text;
}

void SetViewColours(QWidget* view, const QColor& text, const QColor& base) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, base);
    view->setPalette(palette);
}

} // namespace

MainWindow::MainWindow(boards::SiteAddresses site, WindowServices services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_services(services)
    , m_urlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(u"mainWindow"_s);
    m_fetchOptions.site = std::move(site);
    // Named after the real-time board, which OnMainWindowCreated fetches.
    setWindowTitle(FromUtf8(boards::BoardCaption(boards::FindBoard(boards::RealtimeBoardId)->text)));
    setFixedSize(ClientWidth, ClientHeight);

    // Children in this order make Tab go from the tree to the list and back.
    BuildBoardTree();
    BuildRankList();

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(u"statusBar"_s);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setGeometry(0, ClientHeight - StatusBarHeight, ClientWidth, StatusBarHeight);
    m_statusText = new QLabel(m_statusBar);
    m_statusText->setObjectName(u"statusText"_s);
    m_statusBar->addWidget(m_statusText, 1);

    BuildKeywordMenu();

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

    m_delivery = std::make_shared<RefreshDelivery>(
        this, [this](std::uint64_t request, const boards::BoardOutcome& result, const std::string& historyLine) {
            ApplyRefresh(request, result, historyLine);
        });

    CentreOnScreen();
}

MainWindow::~MainWindow() {
    // Workers that finish later must not post to a window that is gone.
    m_delivery->Close();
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

void MainWindow::BuildRankList() {
    m_rankList = new QTableWidget(0, RefreshBuffer::ColumnCount, this);
    m_rankList->setObjectName(u"rankList"_s);
    m_rankList->setGeometry(RankListGeometry);
    m_rankList->setHorizontalHeaderLabels({u"排名"_s, u"关键词"_s, u"新"_s, u"搜索指数"_s, u"升降"_s});
    const int widths[RefreshBuffer::ColumnCount] = {40, 120, 25, 70, 40};
    QHeaderView* header = m_rankList->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    // The style's minimum would widen the 25-pixel column of the new mark.
    header->setMinimumSectionSize(10);
    for (int column = 0; column < RefreshBuffer::ColumnCount; ++column)
        m_rankList->setColumnWidth(column, widths[column]);
    // Header clicks stay pressable but do nothing: no sorting, and with whole-row selection a header
    // click selects no column.
    m_rankList->setSortingEnabled(false);
    m_rankList->verticalHeader()->hide();
    m_rankList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_rankList->verticalHeader()->setDefaultSectionSize(m_rankList->fontMetrics().height() + 4);
    m_rankList->setShowGrid(true);
    m_rankList->setWordWrap(false);
    m_rankList->setCornerButtonEnabled(false);
    m_rankList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rankList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rankList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rankList->setTabKeyNavigation(false);
    SetViewColours(m_rankList, Qt::black, Qt::white);

    m_rankListControl = std::make_unique<QtListControl>(this, m_rankList);
}

void MainWindow::BuildKeywordMenu() {
    m_keywordMenu = new QMenu(this);
    m_keywordMenu->setObjectName(u"keywordMenu"_s);
    QAction* copy = m_keywordMenu->addAction(u"复制热点词(&C)"_s, this, &MainWindow::CopyKeyword);
    copy->setObjectName(u"copyKeywordAction"_s);
    m_keywordMenu->addSeparator();
    QAction* web = m_keywordMenu->addAction(u"百度搜索热点词(&E)"_s, this, &MainWindow::OpenWebSearch);
    web->setObjectName(u"webSearchAction"_s);
    QAction* microblog = m_keywordMenu->addAction(u"微博搜索热点词(&B)"_s, this, &MainWindow::OpenMicroblogSearch);
    microblog->setObjectName(u"microblogSearchAction"_s);
    m_keywordMenu->addSeparator();
    m_historyAction = m_keywordMenu->addAction(u"历史走势(&H)"_s, this, &MainWindow::ShowKeywordHistory);
    m_historyAction->setObjectName(u"historyAction"_s);
    m_historyAction->setEnabled(false);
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
    m_rankList->setRowCount(0);
    SetViewColours(m_rankList, Qt::black, m_rankList->palette().color(QPalette::Base));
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
    // A newer request makes every older one stale: its rows, colours and clipboard text are dropped
    // when they arrive, so two boards never mix in the list.
    ++m_latestRequest;
    StartRefreshWorker(m_services.fetchBoard, m_currentBoardId, m_fetchOptions, m_latestRequest, m_delivery, m_history);
}

// Before the first refresh there is no board to show again.
void MainWindow::RefreshShownBoard() {
    if (m_currentBoardId <= 0)
        return;
    m_rankList->setRowCount(0);
    SetViewColours(m_rankList, Qt::black, m_rankList->palette().color(QPalette::Base));
    StartRefresh();
}

void MainWindow::ApplyRefresh(std::uint64_t request, const boards::BoardOutcome& outcome,
                              const std::string& historyLine) {
    if (request != m_latestRequest) {
        emit refreshDelivered(request, false);
        return;
    }
    const RefreshBuffer& result = outcome.list;
    // The rows go to the list that the pick emptied, all in one step with the list's updates off.
    m_rankList->setUpdatesEnabled(false);
    for (const RefreshBuffer::Row& cells : result.Rows()) {
        const int row = m_rankList->rowCount();
        m_rankList->insertRow(row);
        for (int column = 0; column < RefreshBuffer::ColumnCount; ++column)
            m_rankList->setItem(row, column, new QTableWidgetItem(FromGbk(cells[static_cast<std::size_t>(column)])));
    }
    for (const RefreshBuffer::ColourCall& call : result.ColourCalls())
        listcolour::SetCellColour(*this, *m_rankListControl, call.row, call.column, call.textColour);
    m_rankList->setUpdatesEnabled(true);

    if (const auto& text = result.ClipboardText())
        SetClipboardText(FromGbk(*text));

    // The box does not block: it needs no nested event loop inside this apply (which a later result
    // could re-enter) and, as the box of the original design had no owner, the window stays usable.
    for (const RefreshBuffer::Message& message : result.Messages()) {
        auto* box = new QMessageBox(QMessageBox::Critical, FromGbk(message.caption), FromGbk(message.text),
                                    QMessageBox::Ok, this);
        box->setObjectName(u"errorMessage"_s);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
        m_errorMessage = box;
    }

    // A refresh that ends without rows, or whose download failed, says why; so does one that the history
    // could not keep. One that went well leaves the status bar alone, but takes away the line of an earlier
    // failure, which no longer holds.
    if (const std::string& line = outcome.statusLine.empty() ? historyLine : outcome.statusLine; !line.empty()) {
        SetStatusText(FromUtf8(line));
        m_refreshFailureShown = true;
    } else if (m_refreshFailureShown) {
        SetStatusText(QString());
    }
    emit refreshDelivered(request, true);
}

bool MainWindow::InstallCellColourDraw() {
    if (m_cellColourDelegate)
        return true;
    m_ownRankListDelegate = m_rankList->itemDelegate();
    m_cellColourDelegate = new CellColourDelegate(m_rankListControl->Identity(), m_rankList);
    m_rankList->setItemDelegate(m_cellColourDelegate);
    return true;
}

void MainWindow::ShowKeywordMenu() {
    m_keywordMenu->popup(QCursor::pos() + QPoint(3, 3));
}

// Below the selected row's keyword, scrolled into view first; at the list's top left corner when no row is
// selected.
void MainWindow::ShowKeywordMenuAtSelectedRow() {
    QPoint at;
    if (const QTableWidgetItem* keyword = m_rankList->item(SelectedRow(), 1)) {
        m_rankList->scrollToItem(keyword);
        at = m_rankList->visualItemRect(keyword).bottomLeft();
    }
    m_keywordMenu->popup(m_rankList->viewport()->mapToGlobal(at));
}

int MainWindow::SelectedRow() const {
    const QItemSelectionModel* selection = m_rankList->selectionModel();
    for (int row = 0; row < m_rankList->rowCount(); ++row) {
        if (selection->isRowSelected(row, QModelIndex()))
            return row;
    }
    return -1;
}

QString MainWindow::SelectedKeyword() const {
    const int row = SelectedRow();
    const QTableWidgetItem* item = row < 0 ? nullptr : m_rankList->item(row, 1);
    return item ? item->text() : QString();
}

void MainWindow::CopyKeyword() {
    const QString keyword = SelectedKeyword();
    if (SetClipboardText(keyword))
        SetStatusText(u"复制热点词["_s + keyword + u"]成功。"_s);
}

void MainWindow::OpenWebSearch() {
    const QString keyword = SelectedKeyword();
    m_urlOpener(WebSearchAddress(keyword));
    SetStatusText(u"已打开百度搜索["_s + keyword + u"]，请在浏览器查看。"_s);
}

void MainWindow::OpenMicroblogSearch() {
    const QString keyword = SelectedKeyword();
    m_urlOpener(MicroblogSearchAddress(keyword));
    SetStatusText(u"已打开微博搜索["_s + keyword + u"]，请在浏览器查看。"_s);
}

// The dialog is built where the history dialog lives; a program that cannot load it says so in the status bar.
void MainWindow::ShowKeywordHistory() {
    if (!m_history || SelectedRow() < 0 || m_services.showKeywordHistory == nullptr)
        return;
    if (const std::string problem =
            m_services.showKeywordHistory(this, m_history->path(), SelectedKeyword(), m_currentBoardId);
        !problem.empty())
        SetStatusText(FromUtf8(problem));
}

void MainWindow::SetHistory(std::shared_ptr<history::HistoryStore> store) {
    m_history = std::move(store);
    m_historyAction->setEnabled(m_history != nullptr);
}

// A double-click where no row is selected (an empty list, before any row was chosen) copies nothing: it
// would silently replace what the user had on the clipboard with an empty text.
void MainWindow::CopyKeywordQuietly() {
    if (SelectedRow() >= 0)
        SetClipboardText(SelectedKeyword());
}

void MainWindow::SetUrlOpener(UrlOpener opener) {
    if (opener)
        m_urlOpener = std::move(opener);
}

void MainWindow::SetStatusText(const QString& text) {
    m_statusText->setText(text);
    m_refreshFailureShown = false;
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

void MainWindow::closeEvent(QCloseEvent* event) {
    // The colour hook goes first; whatever the list paints afterwards is in its own colours.
    if (m_cellColourDelegate) {
        m_rankList->setItemDelegate(m_ownRankListDelegate);
        m_cellColourDelegate->deleteLater();
        m_cellColourDelegate = nullptr;
    }
    if (m_errorMessage)
        m_errorMessage->close();
    QWidget::closeEvent(event);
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
        CopyKeywordQuietly();
    } else if ((watched == m_rankList || watched == m_rankList->viewport()) && type == QEvent::ContextMenu) {
        // The menu key sends its event to the list itself, a right-click to its viewport.
        if (static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            ShowKeywordMenuAtSelectedRow();
        else
            ShowKeywordMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tovalen::app
