// The window's watch list without a session bus: watched rows in bold, one status line saying that nothing was
// sent (and the words left to a later refresh), the board shown as ever; the keyword menu's item and the watch
// list dialog editing the file, edits that a window started afterwards reads.

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_window.h"
#include "support/ranking_site.h"
#include "watch/announced_words.h"
#include "watch_test_support.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using tovalen::app::WatchFiles;
using tovalen::testsupport::BoldRows;
using tovalen::testsupport::FileText;
using tovalen::testsupport::RankingSite;
using tovalen::testsupport::RealtimeAnswer;
using tovalen::testsupport::WindowFixture;

namespace {

constexpr int Delivery = 15000; // bound for a refresh to come back, generous for sanitizer builds

const std::vector<std::string> Words = {"长江大桥", "词2", "大桥夜景", "词4"};

QStringList ListedWords(const QDialog* dialog) {
    QStringList words;
    const auto* list = dialog->findChild<QListWidget*>(u"watchWords"_s);
    for (int i = 0; list && i < list->count(); ++i)
        words.append(list->item(i)->text());
    return words;
}

} // namespace

class TestWindowWatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void marksWatchedRowsAndSaysOnceThatNothingWasSent();
    void editsOfTheWatchListSurviveARestart();

private:
    WatchFiles Files() const {
        return {m_folder->filePath(u"watchlist"_s).toStdString(), m_folder->filePath(u"state"_s).toStdString()};
    }
    void WriteWatchList(const QByteArray& text) {
        QFile file(QString::fromStdString(Files().watchList));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_bus;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestWindowWatch::initTestCase() {
    // No bus where the address points, before anything uses QtDBus.
    QVERIFY(m_bus.isValid());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_bus.filePath(u"nothing"_s).toUtf8());
}

void TestWindowWatch::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestWindowWatch::marksWatchedRowsAndSaysOnceThatNothingWasSent() {
    WriteWatchList("# bridges\n大桥\n");
    RankingSite site;
    QVERIFY(site.Running());
    site.SetEndpoint("realtime", RealtimeAnswer(Words));
    WindowFixture f(site.Site(), {}, Files());
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    QCOMPARE(f.list->rowCount(), 4);
    QCOMPARE(BoldRows(f.list), (std::vector<int>{0, 2}));
    QVERIFY2(f.status->text().startsWith(u"未发送通知：no session bus"_s), qPrintable(f.status->text()));

    // Not shown, so not announced: the record gives the words back for a later refresh.
    const QString record = QString::fromStdString(tovalen::watch::AnnouncedWords(Files().stateFolder).FilePath());
    QTRY_VERIFY_WITH_TIMEOUT(!FileText(record).contains("大桥"), Delivery);

    // The next refresh tries again, and says nothing more.
    f.Click(f.list->viewport(), f.CellRect(1, 1).center());
    QCOMPARE(f.status->text(), u"词2"_s);
    QTest::keyClick(&f.window, Qt::Key_F5);
    QVERIFY(f.WaitForDelivery(2, Delivery));
    QCOMPARE(f.list->rowCount(), 4);
    QCOMPARE(BoldRows(f.list), (std::vector<int>{0, 2}));
    QCOMPARE(f.status->text(), u"词2"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!FileText(record).contains("大桥"), Delivery);
}

void TestWindowWatch::editsOfTheWatchListSurviveARestart() {
    // A line too long to be a word is skipped, said in the dialog and kept in the file.
    const QByteArray tooLong(201, 'x');
    WriteWatchList("大桥\n" + tooLong + "\n");
    RankingSite site;
    QVERIFY(site.Running());
    site.SetEndpoint("realtime", RealtimeAnswer(Words));
    {
        WindowFixture f(site.Site(), {}, Files());
        QVERIFY(f.Ready());
        QVERIFY(f.WaitForDelivery(1, Delivery));
        QCOMPARE(BoldRows(f.list), (std::vector<int>{0, 2}));

        // The keyword menu's item follows the selected keyword, once.
        auto* watchKeyword = f.menu->findChild<QAction*>(u"watchKeywordAction"_s);
        QVERIFY(watchKeyword && watchKeyword->isEnabled());
        f.Click(f.list->viewport(), f.CellRect(1, 1).center());
        watchKeyword->trigger();
        QCOMPARE(f.status->text(), u"已关注[词2]。"_s);
        watchKeyword->trigger();
        QVERIFY2(f.status->text().startsWith(u"未能关注[词2]："_s), qPrintable(f.status->text()));

        auto* watchList = f.menu->findChild<QAction*>(u"watchListAction"_s);
        QVERIFY(watchList);
        watchList->trigger();
        auto* dialog = f.window.findChild<QDialog*>(u"watchListDialog"_s);
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        QCOMPARE(ListedWords(dialog), (QStringList{u"大桥"_s, u"词2"_s}));
        const auto* problems = dialog->findChild<QLabel*>(u"watchListStatus"_s);
        QVERIFY(problems);
        QVERIFY2(problems->text().contains(u":2: skipped"_s), qPrintable(problems->text()));

        auto* edit = dialog->findChild<QLineEdit*>(u"watchWordEdit"_s);
        auto* add = dialog->findChild<QPushButton*>(u"addWatchWordButton"_s);
        auto* remove = dialog->findChild<QPushButton*>(u"removeWatchWordButton"_s);
        auto* words = dialog->findChild<QListWidget*>(u"watchWords"_s);
        QVERIFY(edit && add && remove && words);
        edit->setText(u"夜景"_s);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(ListedWords(dialog), (QStringList{u"大桥"_s, u"词2"_s, u"夜景"_s}));
        QVERIFY(edit->text().isEmpty());
        // A word already watched is refused with the reason.
        edit->setText(u"夜景"_s);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(ListedWords(dialog).size(), 3);
        QVERIFY(!problems->text().isEmpty());
        words->setCurrentRow(0);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(ListedWords(dialog), (QStringList{u"词2"_s, u"夜景"_s}));

        // The next refresh matches the edited list.
        QTest::keyClick(&f.window, Qt::Key_F5);
        QVERIFY(f.WaitForDelivery(2, Delivery));
        QCOMPARE(BoldRows(f.list), (std::vector<int>{1, 2}));
    }
    // The skipped line stays where it was.
    QCOMPARE(FileText(QString::fromStdString(Files().watchList)), tooLong + "\n词2\n夜景\n");

    WindowFixture again(site.Site(), {}, Files());
    QVERIFY(again.Ready());
    QVERIFY(again.WaitForDelivery(1, Delivery));
    QCOMPARE(BoldRows(again.list), (std::vector<int>{1, 2}));
}

QTEST_MAIN(TestWindowWatch)
#include "window_watch_test.moc"
