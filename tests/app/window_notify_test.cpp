// The window's notifications on a private session bus (a dbus-daemon of the test's own) with the recording
// notification service on it: a watched word announced once after the first refresh, in the command line's
// shape, and not again at the next; a click on the notification shows the window at its board.

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_window.h"
#include "boards/board_catalogue.h"
#include "support/board_page.h"
#include "support/child_process.h"
#include "support/ranking_site.h"
#include "watch_test_support.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using tovalen::app::WatchFiles;
using tovalen::testsupport::BoardNodeOf;
using tovalen::testsupport::BoldRows;
using tovalen::testsupport::ChildProcess;
using tovalen::testsupport::FileText;
using tovalen::testsupport::RankingSite;
using tovalen::testsupport::RealtimeAnswer;
using tovalen::testsupport::WindowFixture;

namespace {

constexpr int Delivery = 15000; // bound for a refresh or a bus call to come back, generous for sanitizer builds

const std::vector<std::string> Words = {"长江大桥", "词2", "大桥夜景", "词4"};

std::vector<QJsonObject> Calls(const QString& log) {
    std::vector<QJsonObject> calls;
    for (const QByteArray& line : FileText(log).split('\n')) {
        if (!line.isEmpty())
            calls.push_back(QJsonDocument::fromJson(line).object());
    }
    return calls;
}

} // namespace

class TestWindowNotify : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void announcesAWatchedWordOnce();
    void aClickShowsTheWindowAtItsBoard();

private:
    WatchFiles Files() const {
        return {m_folder->filePath(u"watchlist"_s).toStdString(), m_folder->filePath(u"state"_s).toStdString()};
    }
    QString Log() const { return m_folder->filePath(u"calls.jsonl"_s); }

    QTemporaryDir m_busFolder;
    std::optional<ChildProcess> m_bus;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::optional<ChildProcess> m_service; // a fresh one for each test: its ids start at 1
};

void TestWindowNotify::initTestCase() {
    if (QByteArray(TOVALEN_DBUS_DAEMON).isEmpty())
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_busFolder.isValid());
    const QString socket = m_busFolder.filePath(u"bus"_s);
    m_bus.emplace(std::vector<std::string>{TOVALEN_DBUS_DAEMON, "--session", "--nofork",
                                           "--address=unix:path=" + socket.toStdString()});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
    // Before anything uses QtDBus, which connects to the session bus once a process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.toUtf8());
}

void TestWindowNotify::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QFile list(QString::fromStdString(Files().watchList));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("大桥\n");
    list.close();
    m_service.emplace(std::vector<std::string>{TOVALEN_NOTIFICATION_RECORDER, Log().toStdString(), "--click-on-usr1"});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Log()), 10000);
}

void TestWindowNotify::cleanup() {
    m_service.reset();
}

void TestWindowNotify::announcesAWatchedWordOnce() {
    RankingSite site;
    QVERIFY(site.Running());
    site.SetEndpoint("realtime", RealtimeAnswer(Words));
    WindowFixture f(site.Site(), {}, Files());
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    QCOMPARE(BoldRows(f.list), (std::vector<int>{0, 2}));
    QTRY_COMPARE_WITH_TIMEOUT(Calls(Log()).size(), std::size_t{1}, Delivery);
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "app_name": "Tovalen", "replaces_id": 0, "app_icon": "tovalen", "summary": "实时热点",
        "body": "1. 长江大桥\n3. 大桥夜景", "actions": ["default", "查看"],
        "hints": {"desktop-entry": "tovalen"}, "expire_timeout": -1})")
                                     .object();
    QCOMPARE(Calls(Log()).front(), expected);
    QVERIFY2(!f.status->text().startsWith(u"未发送通知"_s), qPrintable(f.status->text()));

    // F5: the same words on the same board, already announced today. The notification would have been sent
    // from the delivery; a second gives the bus time to bring a call that should not be there.
    QTest::keyClick(&f.window, Qt::Key_F5);
    QVERIFY(f.WaitForDelivery(2, Delivery));
    QCOMPARE(BoldRows(f.list), (std::vector<int>{0, 2}));
    QTest::qWait(1000);
    QCOMPARE(Calls(Log()).size(), std::size_t{1});
}

void TestWindowNotify::aClickShowsTheWindowAtItsBoard() {
    RankingSite site;
    QVERIFY(site.Running());
    site.SetEndpoint("realtime", RealtimeAnswer(Words));
    site.SetPage(26, tovalen::testsupport::BoardPage({{"1", "电影", false, "fair", "100"}}));
    WindowFixture f(site.Site(), {}, Files());
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    QTRY_COMPARE_WITH_TIMEOUT(Calls(Log()).size(), std::size_t{1}, Delivery);

    // The user has gone to another board and put the window away.
    QTreeWidgetItem* films = BoardNodeOf(f.tree, 26);
    QVERIFY(films);
    f.tree->setCurrentItem(films);
    f.window.PickBoard();
    QVERIFY(f.WaitForDelivery(2, Delivery));
    QCOMPARE(f.list->item(0, 1)->text(), u"电影"_s);
    f.window.hide();

    QCOMPARE(::kill(m_service->pid(), SIGUSR1), 0);
    QVERIFY(f.WaitForDelivery(3, Delivery));
    QVERIFY(f.window.isVisible());
    QCOMPARE(f.tree->currentItem(), BoardNodeOf(f.tree, tovalen::boards::RealtimeBoardId));
    QCOMPARE(f.window.CurrentBoardUrl(), site.BoardUrlPrefix() + "1");
    QCOMPARE(f.list->rowCount(), 4);
}

QTEST_MAIN(TestWindowNotify)
#include "window_notify_test.moc"
