#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "app/main_window.h"
#include "boards/board_catalogue.h"
#include "listcolour/cell_colour_registry.h"
#include "support/board_page.h"
#include "support/closed_port.h"
#include "support/inks.h"
#include "support/pages.h"
#include "support/ranking_site.h"
#include "text/gbk_text.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using tovalen::app::MainWindow;
using tovalen::boards::BoardOutcome;
using tovalen::testsupport::BoardPage;
using tovalen::testsupport::BoardPageRow;
using tovalen::testsupport::FixturePage;
using tovalen::testsupport::Inks;
using tovalen::testsupport::InksOf;
using tovalen::testsupport::RankingSite;
using tovalen::text::Gbk;

namespace {

constexpr int Delivery = 15000; // bound for a refresh to come back, generous for sanitizer builds

const std::vector<BoardPageRow> TodayRows = {
    {"1", "中国女排零封美国", true, "rise", "288726"},
    {"2", "KT TL", false, "fall", "4321"},
    {"3", "2018胡润百富榜", false, "fair", "99"},
};

template <typename T> T* Child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

QTreeWidgetItem* NodeAt(QTreeWidget* tree, int position) {
    QTreeWidgetItemIterator it(tree);
    for (int i = 0; i < position && *it; ++i)
        ++it;
    return *it;
}

QString Cell(QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

QPoint Centre(QTreeWidget* tree, QTreeWidgetItem* item) {
    return tree->visualItemRect(item).center();
}

// Below the last visible node of the tree.
QPoint EmptySpace(QTreeWidget* tree) {
    return QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 4);
}

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The rows of a fixture's .expected.tsv (UTF-8), each as its five cells.
std::vector<QStringList> ExpectedRows(const std::string& name) {
    std::istringstream file(FixturePage(name));
    std::vector<QStringList> rows;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#')
            rows.push_back(Utf8(line).split(u'\t'));
    }
    return rows;
}

// The shipped window fetching from `prefix`.
struct Fixture : tovalen::testsupport::WindowFixture {
    explicit Fixture(const std::string& prefix)
        : WindowFixture(tovalen::testsupport::SiteAt(prefix)) {}
    void DoubleClickNode(int position) { DoubleClick(tree->viewport(), Centre(tree, NodeAt(tree, position))); }
};

// Fills the list through the window's own apply step, as a refresh that found these keywords would.
void ShowKeywords(MainWindow& window, const std::vector<std::string>& keywords) {
    BoardOutcome outcome;
    for (const std::string& keyword : keywords) {
        tovalen::boards::BoardRow row;
        row.rank = std::to_string(outcome.rows.size() + 1);
        row.keyword = keyword;
        outcome.rows.push_back(std::move(row));
    }
    window.ApplyRefresh(window.LatestRequest(), outcome);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsWithFixedLayout();
    void startShowsRealTimeBoard();
    void firstRefreshWaitsForFirstPaint();
    void pickFillsListInColour();
    void pickOfRootOrCategoryChangesNothing_data();
    void pickOfRootOrCategoryChangesNothing();
    void doubleClickOnEmptySpaceRepicks();
    void pageWithoutRows_data();
    void pageWithoutRows();
    void onlyLatestPickIsShown();
    void keywordActions_data();
    void keywordActions();
    void keywordMenuPopsUpAtPointer();
    void menuKeyPopsUpAtSelectedRow_data();
    void menuKeyPopsUpAtSelectedRow();
    void doubleClickOnRowCopiesQuietly();
    void otherButtonsNeitherPickNorCopy_data();
    void otherButtonsNeitherPickNorCopy();
    void escapeCloses_data();
    void escapeCloses();
    void tabMovesFocusBetweenTreeAndList();
    void errorMessageDoesNotBlock();
    void todaysSiteFillsListInColour();
    void refreshWithoutRowsSaysWhy_data();
    void refreshWithoutRowsSaysWhy();
    void f5RefreshesTheShownBoard();
};

// Each test starts with an empty registry, as the program does, so the first colour call of the test
// installs the paint-time lookup on its window.
void TestMainWindow::init() {
    tovalen::listcolour::CreateCellColourRegistry();
}

void TestMainWindow::cleanup() {
    tovalen::listcolour::ReleaseCellColourRegistry();
}

void TestMainWindow::startsWithFixedLayout() {
    RankingSite server;
    // The first refresh waits at the server, so the status bar still shows its state at creation: a refresh
    // that ends without rows would put its line there while the window becomes active.
    server.Hold(1);
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    MainWindow& w = f.window;

    QCOMPARE(w.windowTitle(), u"Tovalen  \u2014  实时热点"_s);
    QCOMPARE(w.size(), QSize(439, 566));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = w.frameGeometry().size();
    QCOMPARE(w.frameGeometry().topLeft(),
             QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));

    QCOMPARE(f.tree->geometry(), QRect(0, 0, 120, 545));
    QCOMPARE(f.list->geometry(), QRect(120, 0, 319, 546));
    auto* statusBar = Child<QStatusBar>(w, "statusBar");
    QVERIFY(statusBar);
    QCOMPARE(statusBar->geometry(), QRect(0, 546, 439, 20));
    QVERIFY(!statusBar->isSizeGripEnabled());
    // Empty at creation; the held refresh may have put its busy line there since.
    QVERIFY2(f.status->text().isEmpty() || f.status->text() == u"正在刷新…"_s, qPrintable(f.status->text()));

    // The tree: the whole catalogue, no decoration at the root, bold categories, only the root and
    // "热点" open, the category "热点" (position 1) selected, labels not editable.
    QVERIFY(!f.tree->rootIsDecorated());
    QCOMPARE(f.tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    int nodes = 0;
    QStringList open;
    for (QTreeWidgetItemIterator it(f.tree); *it; ++it, ++nodes) {
        const bool category = (*it)->parent() && !(*it)->parent()->parent();
        QCOMPARE((*it)->font(0).bold(), category);
        if ((*it)->childCount() > 0 && (*it)->isExpanded())
            open << (*it)->text(0);
    }
    QCOMPARE(nodes, 100);
    QCOMPARE(open, QStringList({u"Tovalen单"_s, u"热点"_s}));
    QCOMPARE(f.tree->currentItem(), NodeAt(f.tree, 1));
    QCOMPARE(f.tree->currentItem()->text(0), u"热点"_s);
    QVERIFY(f.tree->currentItem()->isSelected());

    // The list: five left-aligned columns of fixed widths, grid lines, one whole row at most, no editing,
    // black on white, empty.
    const QStringList headers = {u"排名"_s, u"关键词"_s, u"新"_s, u"搜索指数"_s, u"升降"_s};
    const int widths[] = {40, 120, 25, 70, 40};
    QCOMPARE(f.list->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
        QCOMPARE(f.list->horizontalHeaderItem(column)->text(), headers[column]);
        QCOMPARE(f.list->columnWidth(column), widths[column]);
    }
    QVERIFY(f.list->showGrid());
    QCOMPARE(f.list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(f.list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(f.list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!f.list->isSortingEnabled());
    QCOMPARE(f.list->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(f.list->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(f.list->rowCount(), 0);

    QStringList items;
    for (const QAction* action : f.menu->actions())
        items << (action->isSeparator() ? u"-"_s : action->text());
    // The designed items, then following a word.
    QCOMPARE(items, QStringList({u"复制热点词(&C)"_s, u"-"_s, u"百度搜索热点词(&E)"_s, u"微博搜索热点词(&B)"_s, u"-"_s,
                                 u"历史走势(&H)"_s, u"-"_s, u"关注此词(&W)"_s, u"关注列表…(&L)"_s}));

    // The created event fetched the real-time board.
    QCOMPARE(w.CurrentBoardUrl(), server.BoardUrlPrefix() + "1");
    QTRY_COMPARE_WITH_TIMEOUT(server.Hits(1), 1, Delivery);
}

// The created event's refresh starts once the window has been painted; a window closed before its first
// paint fetches nothing, and one that is never shown fetches two seconds on.
void TestMainWindow::firstRefreshWaitsForFirstPaint() {
    RankingSite server;
    {
        MainWindow window(server.Site());
        QSignalSpy painted(&window, &MainWindow::firstPainted);
        window.OnMainWindowCreated();
        QTest::qWait(300);
        QCOMPARE(window.LatestRequest(), std::uint64_t{0});
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(painted.count(), 1, Delivery);
        QCOMPARE(window.LatestRequest(), std::uint64_t{1});
        QTRY_COMPARE_WITH_TIMEOUT(server.Hits(1), 1, Delivery);
        window.repaint();
        QTest::qWait(100);
        QCOMPARE(painted.count(), 1);
        QCOMPARE(window.LatestRequest(), std::uint64_t{1});
    }
    {
        MainWindow window(server.Site());
        window.OnMainWindowCreated();
        window.show();
        window.close();
        QTest::qWait(300);
        QCOMPARE(window.LatestRequest(), std::uint64_t{0});
    }
    QCOMPARE(server.Hits(1), 1);
    // A window that is never painted fetches its board all the same, two seconds on.
    MainWindow hidden(server.Site());
    hidden.OnMainWindowCreated();
    QTRY_COMPARE_WITH_TIMEOUT(server.Hits(1), 2, Delivery);
    QCOMPARE(hidden.LatestRequest(), std::uint64_t{1});
}

// The real real-time page of the old site fills the list at start; the caption already names it.
void TestMainWindow::startShowsRealTimeBoard() {
    const std::string page = tovalen::testsupport::ReadSharedPage("buzz-b1-realtime.html").value_or("");
    if (page.empty()) {
        if (tovalen::testsupport::SharedPagesRequired())
            QFAIL("the shared pages are missing from " TOVALEN_SHARED_PAGES);
        QSKIP("the shared pages are not available");
    }
    RankingSite server;
    server.SetPage(1, page);
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);

    QCOMPARE(f.list->rowCount(), 50);
    QCOMPARE(Cell(f.list, 0, 0), u"1"_s);
    QCOMPARE(Cell(f.list, 0, 1), u"中国女排零封美国"_s);
    QCOMPARE(Cell(f.list, 0, 3), u"288726"_s);
    QCOMPARE(Cell(f.list, 0, 4), u"▼"_s);
    QCOMPARE(Cell(f.list, 49, 0), u"50"_s);
    int newMarks = 0;
    for (int row = 0; row < 50; ++row)
        newMarks += Cell(f.list, row, 2) == u"新"_s;
    QCOMPARE(newMarks, 15);
    QCOMPARE(f.window.windowTitle(), u"Tovalen  \u2014  实时热点"_s);
    QCOMPARE(f.tree->currentItem()->text(0), u"热点"_s);
}

void TestMainWindow::pickFillsListInColour() {
    RankingSite server;
    server.SetPage(341, BoardPage(TodayRows));
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);

    f.DoubleClickNode(3); // "今日热点"
    QCOMPARE(f.window.windowTitle(), u"Tovalen  \u2014  今日热点"_s);
    QCOMPARE(f.window.CurrentBoardUrl(), server.BoardUrlPrefix() + "341");
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 2, Delivery);
    QCOMPARE(f.delivered.at(1).at(1).toBool(), true);

    const QStringList expected[] = {
        {u"1"_s, u"中国女排零封美国"_s, u"新"_s, u"288726"_s, u"▲"_s},
        {u"2"_s, u"KT TL"_s, u"-"_s, u"4321"_s, u"▼"_s},
        {u"3"_s, u"2018胡润百富榜"_s, u"-"_s, u"99"_s, u"-"_s},
    };
    QCOMPARE(f.list->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            QCOMPARE(Cell(f.list, row, column), expected[row][column]);

    // As painted: red "新" and "▲", green "▼", everything else black.
    const QImage image = f.list->viewport()->grab().toImage();
    struct Expected {
        int row, column;
        bool red, green, dark;
    };
    const Expected inks[] = {
        {0, 2, true, false, false}, {0, 4, true, false, false}, {1, 4, false, true, false},
        {1, 2, false, false, true}, {2, 4, false, false, true}, {0, 1, false, false, true},
    };
    for (const Expected& e : inks) {
        const Inks seen = InksOf(image, f.CellRect(e.row, e.column));
        const QByteArray where = "cell " + QByteArray::number(e.row) + "," + QByteArray::number(e.column);
        QVERIFY2(seen.red == e.red && seen.green == e.green && seen.dark == e.dark, where.constData());
    }

    // A header click neither sorts nor selects.
    f.Click(f.list->horizontalHeader()->viewport(),
            QPoint(f.list->horizontalHeader()->sectionViewportPosition(1) + 10, 5));
    QCOMPARE(Cell(f.list, 0, 1), u"中国女排零封美国"_s);
    QVERIFY(f.list->selectionModel()->selectedRows().isEmpty());

    // Picking again empties the list at once; the colour records stay for the rows to come.
    server.Hold(341);
    f.DoubleClickNode(3);
    QCOMPARE(f.list->rowCount(), 0);
    const tovalen::listcolour::ListControlId listId{reinterpret_cast<std::uintptr_t>(&f.window),
                                                    reinterpret_cast<std::uintptr_t>(f.list)};
    const auto record = tovalen::listcolour::ProcessCellColourRegistry()->Lookup(listId, 0, 4, 0xFFFFFF);
    QVERIFY(record);
    QCOMPARE(record->text, tovalen::listcolour::Red);
}

void TestMainWindow::pickOfRootOrCategoryChangesNothing_data() {
    QTest::addColumn<int>("position");
    QTest::newRow("root") << 0;
    QTest::newRow("open category") << 1;
    QTest::newRow("closed category") << 8;
}

// Nothing but the tree's own opening or closing of the node happens.
void TestMainWindow::pickOfRootOrCategoryChangesNothing() {
    QFETCH(int, position);
    RankingSite server;
    server.SetPage(1, BoardPage(TodayRows));
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);
    QCOMPARE(f.list->rowCount(), 3);

    QTreeWidgetItem* node = NodeAt(f.tree, position);
    const bool wasExpanded = node->isExpanded();
    const QString title = f.window.windowTitle();
    const std::uint64_t request = f.window.LatestRequest();
    f.DoubleClickNode(position);

    QCOMPARE(node->isExpanded(), !wasExpanded);
    QCOMPARE(f.window.windowTitle(), title);
    QCOMPARE(f.window.CurrentBoardUrl(), server.BoardUrlPrefix() + "1");
    QCOMPARE(f.window.LatestRequest(), request);
    QCOMPARE(f.list->rowCount(), 3);
}

void TestMainWindow::doubleClickOnEmptySpaceRepicks() {
    RankingSite server;
    server.SetPage(341, BoardPage(TodayRows));
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);

    // Right after start the selected node is the category "热点": nothing happens.
    f.DoubleClick(f.tree->viewport(), EmptySpace(f.tree));
    QCOMPARE(f.window.LatestRequest(), std::uint64_t{1});

    // With a board selected, a double-click below the last node picks it, and again.
    f.Click(f.tree->viewport(), Centre(f.tree, NodeAt(f.tree, 3)));
    for (int pick = 1; pick <= 2; ++pick) {
        f.DoubleClick(f.tree->viewport(), EmptySpace(f.tree));
        QCOMPARE(f.tree->currentItem(), NodeAt(f.tree, 3));
        QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1 + pick, Delivery);
        QCOMPARE(server.Hits(341), pick);
        QCOMPARE(f.list->rowCount(), 3); // shown once more, not twice
        QCOMPARE(Cell(f.list, 2, 1), u"2018胡润百富榜"_s);
    }
}

void TestMainWindow::pageWithoutRows_data() {
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("no server") << false << QByteArray() << u"copied before"_s;
    QTest::newRow("404, empty body") << true << QByteArray() << u"copied before"_s;
    QTest::newRow("page without rows") << true << QByteArray(Gbk("<p>维护中</p>").c_str()) << u"<p>维护中</p>"_s;
}

// No rows: the list stays empty and no message is shown. A failed download leaves the clipboard as it
// was; a page that arrived but has no rows goes to the clipboard.
void TestMainWindow::pageWithoutRows() {
    QFETCH(bool, serverUp);
    QFETCH(QByteArray, page);
    QFETCH(QString, clipboard);
    RankingSite server;
    if (!page.isEmpty())
        server.SetPage(341, page.toStdString());
    const std::string prefix =
        serverUp ? server.BoardUrlPrefix()
                 : "http://127.0.0.1:" + std::to_string(tovalen::testsupport::ClosedPort()) + "/buzz?b=";
    QGuiApplication::clipboard()->setText(u"copied before"_s);
    Fixture f(prefix);
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);

    f.DoubleClickNode(3);
    QCOMPARE(f.window.windowTitle(), u"Tovalen  \u2014  今日热点"_s);
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 2, Delivery);
    QCOMPARE(f.list->rowCount(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QVERIFY(!Child<QMessageBox>(f.window, "errorMessage"));
}

// The first board answers late; its rows must not land in the list of the second board, which stops it.
void TestMainWindow::onlyLatestPickIsShown() {
    RankingSite server;
    server.SetPage(341, BoardPage({{"1", "早先的榜", true, "rise", "1"}, {"2", "迟到", false, "rise", "2"}}),
                   std::chrono::milliseconds(1500));
    server.SetPage(42, BoardPage({{"1", "七日第一", false, "fall", "7"}}));
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);

    f.DoubleClickNode(3); // "今日热点", slow
    QTRY_COMPARE_WITH_TIMEOUT(server.Hits(341), 1, Delivery);
    f.DoubleClickNode(4); // "七日热点"
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 2, Delivery);
    QCOMPARE(f.delivered.at(1).at(0).toULongLong(), std::uint64_t{3});
    // The second pick stopped the first one's download: its late page never comes back, so nothing of it
    // reaches the list.
    QTest::qWait(2500);
    QCOMPARE(f.delivered.count(), 2);

    QCOMPARE(f.window.windowTitle(), u"Tovalen  \u2014  七日热点"_s);
    QCOMPARE(f.list->rowCount(), 1);
    QCOMPARE(Cell(f.list, 0, 1), u"七日第一"_s);
    QCOMPARE(Cell(f.list, 0, 2), u"-"_s);
    QCOMPARE(Cell(f.list, 0, 4), u"▼"_s);
    const tovalen::listcolour::ListControlId listId{reinterpret_cast<std::uintptr_t>(&f.window),
                                                    reinterpret_cast<std::uintptr_t>(f.list)};
    const auto mark = tovalen::listcolour::ProcessCellColourRegistry()->Lookup(listId, 1, 4, 0xFFFFFF);
    QVERIFY(mark);
    QCOMPARE(mark->text, tovalen::listcolour::Black); // no record from the dropped board's second row
}

void TestMainWindow::keywordActions_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("plain") << u"iPhone"_s << QByteArray("iPhone");
    QTest::newRow("spaces") << u"KT TL"_s << QByteArray("KT%20TL");
    QTest::newRow("ampersand") << u"A&B"_s << QByteArray("A%26B");
    QTest::newRow("hash") << u"C#"_s << QByteArray("C%23");
    QTest::newRow("question") << u"why?"_s << QByteArray("why%3F");
    QTest::newRow("plus and slash") << u"1+1/2"_s << QByteArray("1%2B1%2F2");
    QTest::newRow("chinese") << u"中国女排"_s << QByteArray("%E4%B8%AD%E5%9B%BD%E5%A5%B3%E6%8E%92");
    QTest::newRow("no row selected") << QString() << QByteArray();
}

// The menu items act on the selected row's keyword: clipboard, status text, and the exact address
// handed to the browser, the keyword percent-encoded as UTF-8.
void TestMainWindow::keywordActions() {
    QFETCH(QString, keyword);
    QFETCH(QByteArray, encoded);
    RankingSite server;
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);
    ShowKeywords(f.window, {"其他", keyword.isEmpty() ? "没有选中" : keyword.toStdString()});
    QCOMPARE(f.list->rowCount(), 2);
    if (!keyword.isEmpty())
        f.Click(f.list->viewport(), f.CellRect(1, 0).center());
    QCOMPARE(f.window.SelectedKeyword(), keyword);

    QGuiApplication::clipboard()->setText(u"old"_s);
    Child<QAction>(f.window, "copyKeywordAction")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), keyword);
    QCOMPARE(f.status->text(), u"复制热点词["_s + keyword + u"]成功。"_s);

    Child<QAction>(f.window, "webSearchAction")->trigger();
    QCOMPARE(f.status->text(), u"已打开百度搜索["_s + keyword + u"]，请在浏览器查看。"_s);
    Child<QAction>(f.window, "microblogSearchAction")->trigger();
    QCOMPARE(f.status->text(), u"已打开微博搜索["_s + keyword + u"]，请在浏览器查看。"_s);
    QCOMPARE(f.opened.size(), std::size_t{2});
    QCOMPARE(f.opened[0], "https://www.baidu.com/s?wd=" + encoded);
    QCOMPARE(f.opened[1], "http://s.weibo.com/weibo/" + encoded);
}

// A right-click anywhere in the list pops the menu up 3 pixels right of and below the pointer; on a row
// it also selects that row.
void TestMainWindow::keywordMenuPopsUpAtPointer() {
    RankingSite server;
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);
    ShowKeywords(f.window, {"甲", "乙"});

    struct Click {
        QPoint at;
        QString selected;
    };
    const Click clicks[] = {
        {f.CellRect(1, 3).center(), u"乙"_s},
        {QPoint(30, f.list->viewport()->height() - 10), u"乙"_s}, // empty space: the selection stays
    };
    for (const Click& click : clicks) {
        const QPoint global = f.list->viewport()->mapToGlobal(click.at);
        QCursor::setPos(global);
        f.Click(f.list->viewport(), click.at, Qt::RightButton);
        QTRY_VERIFY(f.menu->isVisible());
        QCOMPARE(f.menu->pos(), QCursor::pos() + QPoint(3, 3));
        QCOMPARE(f.window.SelectedKeyword(), click.selected);
        f.menu->close();
    }
}

void TestMainWindow::menuKeyPopsUpAtSelectedRow_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("row in view") << 1;
    QTest::newRow("row scrolled out of view") << 10;
    QTest::newRow("no row selected") << -1;
}

// The menu key opens the menu just below the selected row's keyword, brought into view, and never at the
// mouse pointer; with no row selected, at the list's top left corner.
void TestMainWindow::menuKeyPopsUpAtSelectedRow() {
    QFETCH(int, row);
    RankingSite server;
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);
    std::vector<std::string> keywords;
    for (int i = 0; i < 60; ++i)
        keywords.push_back("词" + std::to_string(i));
    ShowKeywords(f.window, keywords);
    if (row >= 0)
        f.list->setCurrentCell(row, 0);
    f.list->scrollToBottom();
    f.list->setFocus();
    QTRY_VERIFY(f.list->hasFocus());
    QCursor::setPos(f.window.screen()->geometry().bottomRight() - QPoint(2, 2));

    // As the platform delivers the menu key: a keyboard context-menu event to the window, which passes it on
    // to the widget with the focus.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
    QApplication::sendEvent(f.window.windowHandle(), &menuKey);
    QTRY_VERIFY(f.menu->isVisible());
    QPoint expected = f.list->viewport()->mapToGlobal(QPoint(0, 0));
    if (row >= 0) {
        const QRect cell = f.CellRect(row, 1);
        QVERIFY(f.list->viewport()->rect().contains(cell));
        expected = f.list->viewport()->mapToGlobal(cell.bottomLeft());
        QCOMPARE(f.window.SelectedKeyword(), QString::fromStdString(keywords[static_cast<std::size_t>(row)]));
    }
    QCOMPARE(f.menu->pos(), expected);
    f.menu->close();
}

void TestMainWindow::doubleClickOnRowCopiesQuietly() {
    RankingSite server;
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);
    ShowKeywords(f.window, {"甲", "和平 公开"});
    QGuiApplication::clipboard()->setText(u"old"_s);

    // No row selected yet: the clipboard keeps what the user had.
    f.DoubleClick(f.list->viewport(), QPoint(30, f.list->viewport()->height() - 10));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"old"_s);

    f.DoubleClick(f.list->viewport(), f.CellRect(1, 1).center());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"和平 公开"_s);
    // No word of the copy: the status bar shows the selected row's keyword, as for any selection.
    QCOMPARE(f.status->text(), u"和平 公开"_s);
}

void TestMainWindow::otherButtonsNeitherPickNorCopy_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("tree, right") << u"boardTree"_s << Qt::RightButton;
    QTest::newRow("tree, middle") << u"boardTree"_s << Qt::MiddleButton;
    QTest::newRow("list, right") << u"rankList"_s << Qt::RightButton;
    QTest::newRow("list, middle") << u"rankList"_s << Qt::MiddleButton;
}

// A double-click with the right or middle button on a board or a row picks nothing and copies nothing.
void TestMainWindow::otherButtonsNeitherPickNorCopy() {
    QFETCH(QString, view);
    QFETCH(Qt::MouseButton, button);
    RankingSite server;
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);
    ShowKeywords(f.window, {"甲", "乙"});
    const QString title = f.window.windowTitle();
    QGuiApplication::clipboard()->setText(u"old"_s);

    QWidget* viewport = view == u"boardTree"_s ? f.tree->viewport() : f.list->viewport();
    const QPoint at = view == u"boardTree"_s ? Centre(f.tree, NodeAt(f.tree, 3)) : f.CellRect(1, 1).center();
    f.Click(viewport, at); // selects the board or the row
    // Straight to the view: where the platform opens the menu on the release of the right button, or not at
    // all, the double-click reaches the view with no menu in between.
    QTest::mouseDClick(viewport, button, {}, at);

    QCOMPARE(f.window.LatestRequest(), std::uint64_t{1});
    QCOMPARE(f.window.windowTitle(), title);
    QCOMPARE(server.Hits(341), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"old"_s);
}

void TestMainWindow::escapeCloses_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("tree") << u"boardTree"_s << Qt::KeyboardModifiers() << true;
    QTest::newRow("list") << u"rankList"_s << Qt::KeyboardModifiers() << true;
    QTest::newRow("ctrl") << u"boardTree"_s << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("shift") << u"rankList"_s << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("alt") << u"rankList"_s << Qt::KeyboardModifiers(Qt::AltModifier) << false;
}

void TestMainWindow::escapeCloses() {
    QFETCH(QString, focus);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);
    RankingSite server;
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    auto* target = f.window.findChild<QWidget*>(focus);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());

    QTest::keyClick(target, Qt::Key_Escape, modifiers);
    QCOMPARE(f.window.isVisible(), !closes);
}

void TestMainWindow::tabMovesFocusBetweenTreeAndList() {
    RankingSite server;
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    f.tree->setFocus();
    QTRY_VERIFY(f.tree->hasFocus());
    QTest::keyClick(f.tree, Qt::Key_Tab);
    QVERIFY(f.list->hasFocus());
    QTest::keyClick(f.list, Qt::Key_Tab);
    QVERIFY(f.tree->hasFocus());
}

// The scrapers' error message is shown without blocking the apply step or the window, and goes with
// the window.
void TestMainWindow::errorMessageDoesNotBlock() {
    RankingSite server;
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);

    BoardOutcome outcome;
    outcome.effects.messages.push_back({Gbk("正则创建失败，请检查正则表达式语句是否有误！"), Gbk("信息：")});
    f.window.ApplyRefresh(f.window.LatestRequest(), outcome);

    auto* box = Child<QMessageBox>(f.window, "errorMessage");
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), u"正则创建失败，请检查正则表达式语句是否有误！"_s);
    QCOMPARE(box->windowTitle(), u"信息："_s);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    QVERIFY(!box->isModal());
    QVERIFY(!QApplication::activeModalWidget());

    QPointer<QMessageBox> watched(box);
    f.window.close();
    QTRY_VERIFY(!watched);
}

// Today's site serves the real-time board when the old address is gone: the same five columns with the
// same colours, "热" in orange, the pinned item first, and characters outside GBK intact in the list, on
// the clipboard and in the search address.
void TestMainWindow::todaysSiteFillsListInColour() {
    RankingSite server;
    server.SetEndpoint("realtime", FixturePage("today-realtime.json"));
    QGuiApplication::clipboard()->setText(u"copied before"_s);
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);
    QCOMPARE(server.Hits(1), 1);
    QCOMPARE(server.EndpointHits("realtime"), 1);

    const std::vector<QStringList> expected = ExpectedRows("today-realtime.expected.tsv");
    QCOMPARE(f.list->rowCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < f.list->rowCount(); ++row)
        for (int column = 0; column < 5; ++column)
            QCOMPARE(Cell(f.list, row, column), expected[static_cast<std::size_t>(row)].value(column));
    QCOMPARE(Cell(f.list, 0, 0), u"置顶"_s);
    QCOMPARE(Cell(f.list, 2, 1), u"笑哭了\U0001F602的表情包大赛"_s);
    QCOMPARE(f.status->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"copied before"_s);

    // As painted: orange "热", red "新" and "▲", green "▼", black "-" and keywords; an unknown trend
    // leaves its cell blank.
    const QImage image = f.list->viewport()->grab().toImage();
    struct Expected {
        int row, column;
        bool red, green, dark, orange;
    };
    const Expected inks[] = {
        {0, 2, false, false, true, false},  {1, 2, false, false, false, true}, {2, 2, true, false, false, false},
        {2, 4, true, false, false, false},  {3, 4, false, true, false, false}, {1, 4, false, false, true, false},
        {7, 4, false, false, false, false}, {4, 2, false, false, false, true}, {1, 1, false, false, true, false},
    };
    for (const Expected& e : inks) {
        const Inks seen = InksOf(image, f.CellRect(e.row, e.column));
        const QByteArray where = "cell " + QByteArray::number(e.row) + "," + QByteArray::number(e.column);
        QVERIFY2(seen.red == e.red && seen.green == e.green && seen.dark == e.dark && seen.orange == e.orange,
                 where.constData());
    }

    // An emoji and a character of CJK extension B are copied and searched exactly.
    const struct {
        int row;
        QString keyword;
        QByteArray encoded;
    } keywords[] = {
        {2, u"笑哭了\U0001F602的表情包大赛"_s,
         "%E7%AC%91%E5%93%AD%E4%BA%86%F0%9F%98%82%E7%9A%84%E8%A1%A8%E6%83%85%E5%8C%85%E5%A4%A7%E8%B5%9B"},
        {3, u"\U00020000字怎么读"_s, "%F0%A0%80%80%E5%AD%97%E6%80%8E%E4%B9%88%E8%AF%BB"},
    };
    for (const auto& k : keywords) {
        f.Click(f.list->viewport(), f.CellRect(k.row, 0).center());
        Child<QAction>(f.window, "copyKeywordAction")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), k.keyword);
        f.opened.clear();
        Child<QAction>(f.window, "webSearchAction")->trigger();
        QCOMPARE(f.opened.size(), std::size_t{1});
        QCOMPARE(f.opened[0], "https://www.baidu.com/s?wd=" + k.encoded);
    }
}

void TestMainWindow::refreshWithoutRowsSaysWhy_data() {
    QTest::addColumn<int>("boardId");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("endpoint");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("clipboard");
    const QByteArray todayPage = QByteArray::fromStdString(FixturePage("today-board-realtime.html"));
    const QByteArray json = QByteArray::fromStdString(FixturePage("today-realtime.json"));
    // The old address of 热点人物 leads to the real-time board, which is not its list.
    QTest::newRow("island of another board")
        << 258 << todayPage << QByteArray() << u"该榜单在今日的排行网站上已没有对应榜单"_s << u"copied before"_s;
    QTest::newRow("island cut short, no endpoint") << 1 << todayPage.left(todayPage.size() / 2) << QByteArray()
                                                   << u"下载失败：404 Not Found"_s << u"copied before"_s;
    QTest::newRow("endpoint cut short") << 1 << QByteArray() << json.left(json.size() - 3)
                                        << u"排行网站的页面格式无法识别"_s << u"copied before"_s;
    // A page that is not today's site goes to the clipboard, as ever.
    QTest::newRow("another page") << 341 << QByteArray("<html>moved</html>") << QByteArray()
                                  << u"该榜单在今日的排行网站上已没有对应榜单"_s << u"<html>moved</html>"_s;
}

// A refresh without rows says why in the status bar and leaves the list empty; the next refresh that
// has rows takes the line away.
void TestMainWindow::refreshWithoutRowsSaysWhy() {
    QFETCH(int, boardId);
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, endpoint);
    QFETCH(QString, status);
    QFETCH(QString, clipboard);
    RankingSite server;
    server.SetPage(1, BoardPage(TodayRows));
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);
    QCOMPARE(f.list->rowCount(), 3);

    server.SetPage(boardId, page.toStdString());
    if (!endpoint.isEmpty())
        server.SetEndpoint(std::string(tovalen::boards::SuccessorTab(boardId)), endpoint.toStdString());
    QGuiApplication::clipboard()->setText(u"copied before"_s);
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(f.tree); *it && !node; ++it) {
        if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toInt() == boardId)
            node = *it;
    }
    QVERIFY(node);
    f.tree->setCurrentItem(node);
    f.window.PickBoard();
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 2, Delivery);
    QCOMPARE(f.list->rowCount(), 0);
    QCOMPARE(f.status->text(), status);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);

    // The board's page gets rows; a refresh of it clears the line.
    server.SetPage(boardId, BoardPage(TodayRows));
    QTest::keyClick(&f.window, Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 3, Delivery);
    QCOMPARE(f.list->rowCount(), 3);
    QCOMPARE(f.status->text(), QString());
}

// F5 fetches the board that is shown again, whatever node the tree has selected meanwhile, and shows its
// rows once; before a keyword action's text it changes nothing in the status bar.
void TestMainWindow::f5RefreshesTheShownBoard() {
    RankingSite server;
    server.SetPage(341, BoardPage(TodayRows));
    server.SetEndpoint("realtime", FixturePage("today-realtime.json"));
    Fixture f(server.BoardUrlPrefix());
    QVERIFY(f.Ready());
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 1, Delivery);
    const int todayRows = f.list->rowCount();
    QVERIFY(todayRows > 3);

    QTest::keyClick(&f.window, Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 2, Delivery);
    QCOMPARE(server.EndpointHits("realtime"), 2);
    QCOMPARE(f.list->rowCount(), todayRows);

    f.DoubleClickNode(3); // "今日热点"
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 3, Delivery);
    f.Click(f.list->viewport(), f.CellRect(0, 0).center());
    Child<QAction>(f.window, "copyKeywordAction")->trigger();
    const QString copied = f.status->text();
    f.Click(f.tree->viewport(), Centre(f.tree, NodeAt(f.tree, 4))); // selected, not picked
    QTest::keyClick(f.tree, Qt::Key_F5);
    QCOMPARE(f.list->rowCount(), 0); // emptied at once
    QTRY_COMPARE_WITH_TIMEOUT(f.delivered.count(), 4, Delivery);
    QCOMPARE(server.Hits(341), 2);
    QCOMPARE(server.Hits(42), 0);
    QCOMPARE(f.list->rowCount(), 3);
    QCOMPARE(f.window.windowTitle(), u"Tovalen  \u2014  今日热点"_s);
    QCOMPARE(f.status->text(), copied);
}

QTEST_MAIN(TestMainWindow)
#include "main_window_test.moc"
