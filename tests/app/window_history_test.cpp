// The window and the history: every refresh with rows is recorded on its worker, an unchanged board once;
// the keyword menu opens the history of the selected keyword; a damaged or locked history file never keeps
// the board from showing, and a locked one never holds up the UI thread.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QChartView>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/history_dialog.h"
#include "app/main_window.h"
#include "history/history_store.h"
#include "support/child_process.h"
#include "support/pages.h"
#include "support/query_file.h"
#include "support/ranking_site.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using tovalen::app::HistoryDialog;
using tovalen::app::MainWindow;
using tovalen::history::HistoryStore;
using tovalen::testsupport::FixturePage;
using tovalen::testsupport::RankingSite;
using tovalen::testsupport::ReadFileBytes;

namespace {

constexpr int Delivery = 15000; // bound for a refresh to come back, generous for sanitizer builds

using tovalen::testsupport::QueryFile;

QString StatusText(MainWindow& window) {
    return window.findChild<QLabel*>(u"statusText"_s)->text();
}

// The shipped window on the local server, recording into `historyPath`, with its first refresh started.
struct RecordingWindow {
    explicit RecordingWindow(const std::string& historyPath)
        : shown(SiteWithRealisticBoard(server), historyPath)
        , window(shown.window)
        , delivered(shown.delivered)
        , list(shown.list) {}

    static tovalen::boards::SiteAddresses SiteWithRealisticBoard(RankingSite& server) {
        server.SetPage(1, FixturePage("board-realistic.html"));
        return server.Site();
    }
    bool WaitForDelivery(int count) { return shown.WaitForDelivery(count, Delivery); }

    RankingSite server;
    tovalen::testsupport::WindowFixture shown;
    MainWindow& window;
    QSignalSpy& delivered;
    QTableWidget* list = nullptr;
};

} // namespace

class TestWindowHistory : public QObject {
    Q_OBJECT
private slots:
    void recordsEachChangeOfTheBoard();
    void menuOpensTheSelectedKeywordsHistory();
    void damagedFileStaysUntouchedAndTheBoardShows();
    void lockedFileNeverHoldsUpTheWindow();

private:
    QTemporaryDir m_folder;
};

void TestWindowHistory::recordsEachChangeOfTheBoard() {
    const std::string path = m_folder.filePath(u"record.sqlite3"_s).toStdString();
    RecordingWindow f(path);
    QVERIFY(f.WaitForDelivery(1));
    QCOMPARE(f.list->rowCount(), 50);
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM snapshots WHERE board = 1 AND source = 1"), 1LL);
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM entries"), 50LL);

    // F5 fetches the same page again: nothing new to keep.
    f.window.RefreshShownBoard();
    QVERIFY(f.WaitForDelivery(2));
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM snapshots"), 1LL);

    // The board changes: a second snapshot.
    f.server.SetPage(1, FixturePage("board-mixed.html"));
    f.window.RefreshShownBoard();
    QVERIFY(f.WaitForDelivery(3));
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM snapshots"), 2LL);
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM entries"), 60LL);
    QCOMPARE(StatusText(f.window), QString());
}

void TestWindowHistory::menuOpensTheSelectedKeywordsHistory() {
    const std::string path = m_folder.filePath(u"menu.sqlite3"_s).toStdString();
    RecordingWindow f(path);
    QVERIFY(f.WaitForDelivery(1));
    auto* action = f.window.findChild<QAction*>(u"historyAction"_s);
    QVERIFY(action != nullptr);
    QVERIFY(action->isEnabled());

    // Without a selected row the item does nothing.
    action->trigger();
    QVERIFY(f.window.findChild<HistoryDialog*>() == nullptr);

    f.list->selectRow(1);
    const QString keyword = f.list->item(1, 1)->text();
    action->trigger();
    auto* dialog = f.window.findChild<HistoryDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->windowTitle().contains(keyword));
    auto* view = dialog->findChild<QChartView*>(u"historyChart"_s);
    QVERIFY(view != nullptr);
    auto* rank = view->chart()->findChild<QLineSeries*>(u"rankSeries"_s);
    QVERIFY(rank != nullptr);
    QCOMPARE(rank->count(), 1);
    QCOMPARE(rank->at(0).y(), 2.0);
    QCOMPARE(dialog->findChild<QLabel*>(u"snapshotCount"_s)->text(), u"1"_s);
    // The window stays usable while the dialog is open.
    QVERIFY(f.window.isEnabled());
    dialog->close();

    // A window without a history offers no history.
    MainWindow bare(f.server.Site());
    QVERIFY(!bare.findChild<QAction*>(u"historyAction"_s)->isEnabled());
}

void TestWindowHistory::damagedFileStaysUntouchedAndTheBoardShows() {
    const QString path = m_folder.filePath(u"damaged.sqlite3"_s);
    {
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(16384, 'x'));
    }
    const std::optional<std::string> before = ReadFileBytes(path.toStdString());
    QVERIFY(before);
    RecordingWindow f(path.toStdString());
    QVERIFY(f.WaitForDelivery(1));
    QCOMPARE(f.list->rowCount(), 50);
    QCOMPARE(StatusText(f.window), u"历史记录不可用：文件已损坏，已原样保留。"_s);

    f.list->selectRow(0);
    f.window.findChild<QAction*>(u"historyAction"_s)->trigger();
    auto* dialog = f.window.findChild<HistoryDialog*>();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->findChild<QLabel*>(u"noHistory"_s)->text(), u"历史记录不可用：文件已损坏，已原样保留。"_s);
    dialog->close();
    QVERIFY(ReadFileBytes(path.toStdString()) == before);
}

void TestWindowHistory::lockedFileNeverHoldsUpTheWindow() {
    const std::string path = m_folder.filePath(u"locked.sqlite3"_s).toStdString();
    {
        HistoryStore store(path);
        QVERIFY(store.Open().ok());
    }
    const std::string ready = m_folder.filePath(u"locked.ready"_s).toStdString();
    tovalen::testsupport::ChildProcess holder({HISTORY_HELPER, "hold-lock", path, ready});
    QVERIFY(QTest::qWaitFor([&] { return std::filesystem::exists(ready); }, Delivery));

    // A 20 ms timer on the UI thread: its longest gap shows whether anything there waited for the lock.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    ticker.start(20);
    RecordingWindow f(path);
    QVERIFY(f.WaitForDelivery(1));
    const qint64 deliveredAfter = clock.elapsed();
    ticker.stop();
    QCOMPARE(f.list->rowCount(), 50);
    QCOMPARE(StatusText(f.window), u"历史记录库正被其他程序占用，本次刷新未记入历史。"_s);
    QVERIFY2(deliveredAfter >= 1000, "the worker waited for the lock before it delivered");
    QVERIFY2(longestGap < 1000, qPrintable(u"the UI thread stood still for %1 ms"_s.arg(longestGap)));

    holder.Stop();
    f.window.RefreshShownBoard();
    QVERIFY(f.WaitForDelivery(2));
    QCOMPARE(StatusText(f.window), QString());
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM snapshots"), 1LL);
}

QTEST_MAIN(TestWindowHistory)
#include "window_history_test.moc"
