// Auto-refresh, the busy line, the settings file and the tray icon of the shipped window.

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include "app/auto_refresh.h"
#include "app/main_window.h"
#include "app/tray_icon.h"
#include "app/window_settings.h"
#include "listcolour/cell_colour_registry.h"
#include "support/board_page.h"
#include "support/ranking_site.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tovalen::app::AutoRefresh;
using tovalen::app::CloseKeepsRunning;
using tovalen::app::MainWindow;
using tovalen::app::TrayIcon;
using tovalen::app::WindowSettings;
using tovalen::testsupport::BoardPage;
using tovalen::testsupport::BoardPageRow;
using tovalen::testsupport::RankingSite;
using tovalen::testsupport::TempDir;
using tovalen::testsupport::WindowFixture;

namespace {

constexpr int Delivery = 15000; // bound for a refresh to come back, generous for sanitizer builds
const QString BusyLine = u"正在刷新…"_s;

const std::vector<BoardPageRow> EarlyRows = {
    {"1", "中国女排零封美国", true, "rise", "288726"},
    {"2", "KT TL", false, "fall", "4321"},
    {"3", "2018胡润百富榜", false, "fair", "99"},
};
// Later the same words have moved and one has come in.
const std::vector<BoardPageRow> LaterRows = {
    {"1", "新来的词", true, "rise", "500000"},
    {"2", "中国女排零封美国", false, "fall", "288000"},
    {"3", "2018胡润百富榜", false, "fair", "98"},
    {"4", "KT TL", false, "fall", "4000"},
};

// The shipped window with its settings in `settingsPath`.
struct Fixture : WindowFixture {
    Fixture(const RankingSite& site, const std::string& settingsPath = {}, tovalen::app::WatchFiles watchFiles = {})
        : WindowFixture(site.Site(), {}, std::move(watchFiles), settingsPath) {}
    AutoRefresh& Auto() { return window.AutoRefreshChoice(); }
};

QString Keyword(QTableWidget* list, int row) {
    const QTableWidgetItem* item = list->item(row, 1);
    return item ? item->text() : QString();
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The tree's context menu as a right-click opens it.
QMenu* OpenTreeMenu(WindowFixture& f) {
    const QPoint at = f.tree->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(f.tree->viewport(), &event);
    auto* menu = f.window.findChild<QMenu*>(u"autoRefreshMenu"_s);
    return menu && menu->isVisible() ? menu : nullptr;
}

} // namespace

class TestFollowWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { tovalen::listcolour::CreateCellColourRegistry(); }
    void cleanup() { tovalen::listcolour::ReleaseCellColourRegistry(); }

    void autoRefreshReplacesRowsInPlace();
    void busyLine_data();
    void busyLine();
    void choiceFromTreeMenuSurvivesRestart();
    void settingsFile_data();
    void settingsFile();
    void closingKeepsRunningOnlyWhenChosen();
    void trayMenuActions();
    void trayKeepsProgramRunning();
};

// The board is fetched again without F5; while the answer is on its way the old rows stay, then the new
// ones replace them and the selected keyword is still selected.
void TestFollowWindow::autoRefreshReplacesRowsInPlace() {
    RankingSite site;
    site.SetPage(1, BoardPage(EarlyRows));
    TempDir folder;
    Fixture f(site, folder.File("tovalen.conf"));
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    QCOMPARE(f.list->rowCount(), 3);
    f.list->selectRow(1);
    QCOMPARE(f.window.SelectedKeyword(), u"KT TL"_s);

    site.Hold(1);
    site.SetPage(1, BoardPage(LaterRows));
    f.Auto().SetTestInterval(1s);
    f.Auto().SetIntervalMinutes(5);
    QTRY_COMPARE_WITH_TIMEOUT(site.Hits(1), 2, Delivery);
    f.Auto().SetIntervalMinutes(0);  // one auto-refresh is enough to look at
    QCOMPARE(f.list->rowCount(), 3); // still the old rows while the answer is held
    QTRY_COMPARE_WITH_TIMEOUT(f.status->text(), BusyLine, Delivery);
    site.Release();
    QVERIFY(f.WaitForDelivery(2, Delivery));
    QCOMPARE(f.list->rowCount(), 4);
    QCOMPARE(Keyword(f.list, 0), u"新来的词"_s);
    QCOMPARE(f.window.SelectedKeyword(), u"KT TL"_s);
    QCOMPARE(f.status->text(), u"KT TL"_s); // the selection's line, as before the busy line

    // With the test interval it goes on fetching, and off it stops.
    f.Auto().SetIntervalMinutes(10);
    QTRY_VERIFY_WITH_TIMEOUT(site.Hits(1) >= 4, Delivery);
    f.Auto().SetIntervalMinutes(0);
    QVERIFY(!f.Auto().Running());
}

void TestFollowWindow::busyLine_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("fails");
    QTest::newRow("F5, answered") << u"F5"_s << false;
    QTest::newRow("F5, failed") << u"F5"_s << true;
    QTest::newRow("pick, answered") << u"pick"_s << false;
    QTest::newRow("auto-refresh, failed") << u"auto"_s << true;
}

// Every refresh that keeps the user waiting says so, and the line goes when the answer comes: an answer with
// rows clears it, a failure puts its own line there.
void TestFollowWindow::busyLine() {
    QFETCH(QString, trigger);
    QFETCH(bool, fails);
    RankingSite site;
    if (!fails)
        site.SetAnyPage(BoardPage(EarlyRows)); // otherwise every board answers 404 with nothing
    Fixture f(site);
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    const QString before = f.status->text();
    QCOMPARE(before.isEmpty(), !fails);

    site.Hold(1);
    site.Hold(342);
    if (trigger == u"F5"_s) {
        QTest::keyClick(&f.window, Qt::Key_F5);
    } else if (trigger == u"pick"_s) {
        f.tree->setCurrentItem(f.tree->findItems(u"民生热点"_s, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        f.window.PickBoard();
    } else {
        f.Auto().SetTestInterval(1s);
        f.Auto().SetIntervalMinutes(5);
        QTRY_COMPARE_WITH_TIMEOUT(site.Hits(1), 2, Delivery);
        f.Auto().SetIntervalMinutes(0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.status->text(), BusyLine, Delivery);
    site.Release();
    QVERIFY(f.WaitForDelivery(2, Delivery));
    QCOMPARE(f.delivered.last().at(1).toBool(), true);
    if (fails) {
        QVERIFY(!f.status->text().isEmpty());
        QVERIFY(f.status->text() != BusyLine);
    } else {
        QCOMPARE(f.status->text(), QString());
        QVERIFY(f.list->rowCount() > 0);
    }
}

// The choice is made in the tree's context menu, written at once, and the next run starts with it.
void TestFollowWindow::choiceFromTreeMenuSurvivesRestart() {
    RankingSite site;
    site.SetAnyPage(BoardPage(EarlyRows));
    TempDir folder;
    const std::string path = (folder.Path() / "config" / "tovalen" / "tovalen.conf").string();
    {
        Fixture f(site, path);
        QVERIFY(f.Ready());
        QCOMPARE(f.Auto().IntervalMinutes(), 0);
        QVERIFY(!f.Auto().Running());
        QMenu* menu = OpenTreeMenu(f);
        QVERIFY(menu);
        QAction* ten = menu->findChild<QAction*>(u"autoRefresh10"_s);
        QVERIFY(ten && ten->isCheckable() && !ten->isChecked());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(ten).center());
        QVERIFY(ten->isChecked());
        QVERIFY(f.Auto().Running());
        QCOMPARE(f.Auto().Interval(), std::chrono::milliseconds(10min));
        QVERIFY(ReadFile(path).find("intervalMinutes=10") != std::string::npos);
        f.window.close();
    }
    Fixture again(site, path);
    QVERIFY(again.Ready());
    QCOMPARE(again.Auto().IntervalMinutes(), 10);
    QVERIFY(again.Auto().Running());
    QMenu* menu = OpenTreeMenu(again);
    QVERIFY(menu);
    QVERIFY(menu->findChild<QAction*>(u"autoRefresh10"_s)->isChecked());
    QVERIFY(!menu->findChild<QAction*>(u"autoRefresh0"_s)->isChecked());
    menu->close();
}

void TestFollowWindow::settingsFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("keepRunning");
    QTest::newRow("sound") << "[refresh]\nintervalMinutes=30\n[window]\nkeepRunningOnClose=true\n"_ba << 30 << true;
    QTest::newRow("a day") << "[refresh]\nintervalMinutes=1440\n"_ba << 1440 << false;
    QTest::newRow("over a day") << "[refresh]\nintervalMinutes=1441\n"_ba << 0 << false;
    QTest::newRow("negative") << "[refresh]\nintervalMinutes=-5\n"_ba << 0 << false;
    QTest::newRow("not a number") << "[refresh]\nintervalMinutes=ten\n[window]\nkeepRunningOnClose=maybe\n"_ba << 0
                                  << false;
    QTest::newRow("a fraction") << "[refresh]\nintervalMinutes=2.5\n"_ba << 0 << false;
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x80\x81", 11) << 0 << false;
    QTest::newRow("no value") << "[refresh]\nintervalMinutes\n"_ba << 0 << false;
    QTest::newRow("other section") << "[window]\nintervalMinutes=10\n"_ba << 0 << false;
    QTest::newRow("empty") << QByteArray() << 0 << false;
}

// Whatever the file holds, the window starts with sane choices, and the next choice leaves a sound file.
void TestFollowWindow::settingsFile() {
    QFETCH(QByteArray, content);
    QFETCH(int, minutes);
    QFETCH(bool, keepRunning);
    TempDir folder;
    QVERIFY(folder.Write("tovalen.conf", std::string_view(content.constData(), content.size())));
    const std::string path = folder.File("tovalen.conf");
    {
        const WindowSettings settings(path);
        QCOMPARE(settings.IntervalMinutes(), minutes);
        QCOMPARE(settings.KeepRunningOnClose(), keepRunning);
    }
    RankingSite site;
    Fixture f(site, path);
    QVERIFY(f.Ready());
    QCOMPARE(f.Auto().IntervalMinutes(), minutes);
    f.Auto().SetIntervalMinutes(60);
    const WindowSettings reread(path);
    QCOMPARE(reread.IntervalMinutes(), 60);
    QCOMPARE(reread.KeepRunningOnClose(), keepRunning);
}

// By default Esc and the close button end the window and its refreshes; with the tray icon and the user's
// choice the window only hides and the board is still fetched, until Quit.
void TestFollowWindow::closingKeepsRunningOnlyWhenChosen() {
    QVERIFY(CloseKeepsRunning(true, true));
    QVERIFY(!CloseKeepsRunning(true, false));
    QVERIFY(!CloseKeepsRunning(false, true)); // without the icon nothing could bring the window back
    QVERIFY(!CloseKeepsRunning(false, false));

    RankingSite site;
    site.SetAnyPage(BoardPage(EarlyRows));
    {
        Fixture f(site);
        QVERIFY(f.Ready());
        QSignalSpy closed(&f.window, &MainWindow::closed);
        QTest::keyClick(&f.window, Qt::Key_Escape);
        QVERIFY(!f.window.isVisible());
        QCOMPARE(closed.count(), 1);
    }

    Fixture f(site);
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    QSignalSpy closed(&f.window, &MainWindow::closed);
    f.window.SetKeepRunningOnClose(true);
    f.Auto().SetTestInterval(100ms);
    f.Auto().SetIntervalMinutes(5);
    QTest::keyClick(&f.window, Qt::Key_Escape);
    QVERIFY(!f.window.isVisible());
    QCOMPARE(closed.count(), 0);
    const int hits = site.Hits(1);
    QTRY_VERIFY_WITH_TIMEOUT(site.Hits(1) >= hits + 2, Delivery); // hidden, still refreshing

    f.window.Quit();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.Auto().Running());
    const int last = site.Hits(1);
    QTest::qWait(500); // five intervals: none may fetch
    QCOMPARE(site.Hits(1), last);
}

// The tray menu's actions, on the window's tray icon where the desktop has a tray, else on one made for the
// test (its actions work without the icon in a tray).
void TestFollowWindow::trayMenuActions() {
    RankingSite site;
    site.SetAnyPage(BoardPage(EarlyRows));
    TempDir folder;
    const std::string path = folder.File("tovalen.conf");
    Fixture f(site, path, {folder.File("watchlist"), folder.File("state")});
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    std::unique_ptr<TrayIcon> own;
    TrayIcon* tray = f.program.Tray();
    if (!tray) {
        own = std::make_unique<TrayIcon>(f.window, std::make_shared<WindowSettings>(path));
        tray = own.get();
    }
    QMenu* menu = tray->Menu();
    auto action = [menu](const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); };

    action("trayShowHide")->trigger();
    QVERIFY(!f.window.isVisible());
    action("trayShowHide")->trigger();
    QVERIFY(f.window.isVisible());

    // The auto-refresh choices are the tree menu's own: one choice, whichever menu made it.
    QVERIFY(menu->actions().contains(f.Auto().Menu()->menuAction()));
    f.Auto().Menu()->findChild<QAction*>(u"autoRefresh30"_s)->trigger();
    QCOMPARE(WindowSettings(path).IntervalMinutes(), 30);

    QAction* keep = action("trayKeepRunning");
    QVERIFY(keep->isCheckable() && !keep->isChecked());
    keep->trigger();
    QVERIFY(WindowSettings(path).KeepRunningOnClose());
    keep->trigger();
    QVERIFY(!WindowSettings(path).KeepRunningOnClose());

    action("trayWatchList")->trigger();
    QTRY_VERIFY(f.window.findChild<QDialog*>(u"watchListDialog"_s) &&
                f.window.findChild<QDialog*>(u"watchListDialog"_s)->isVisible());

    QSignalSpy closed(&f.window, &MainWindow::closed);
    action("trayQuit")->trigger();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.window.isVisible());
}

// Needs a desktop with a system tray, which the offscreen platform and a bare X server lack.
void TestFollowWindow::trayKeepsProgramRunning() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("no system tray on this display: the icon, and closing to it, cannot be tried here");
    RankingSite site;
    site.SetAnyPage(BoardPage(EarlyRows));
    TempDir folder;
    QVERIFY(folder.Write("tovalen.conf", "[window]\nkeepRunningOnClose=true\n"));
    Fixture f(site, folder.File("tovalen.conf"));
    QVERIFY(f.Ready());
    QTRY_VERIFY_WITH_TIMEOUT(f.program.Tray() && f.program.Tray()->Visible(), Delivery);
    QSignalSpy closed(&f.window, &MainWindow::closed);
    QTest::keyClick(&f.window, Qt::Key_Escape);
    QVERIFY(!f.window.isVisible());
    QCOMPARE(closed.count(), 0);
    f.program.Tray()->Menu()->findChild<QAction*>(u"trayQuit"_s)->trigger();
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(TestFollowWindow)
#include "follow_window_test.moc"
