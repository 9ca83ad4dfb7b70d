// The programs as they are installed: `tovalen` without arguments replaces itself with the window program,
// which a preloaded driver (window_driver.cpp) works as a user would, against boards on 127.0.0.1.

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/board_page.h"
#include "support/closed_port.h"
#include "support/ranking_site.h"

using namespace Qt::StringLiterals;
using tovalen::testsupport::BoardPage;
using tovalen::testsupport::RankingSite;

namespace {

constexpr int Answer = 20000; // bound for the program to answer a command, generous for sanitizer builds

// `tovalen` started without arguments, with the driver preloaded and the boards at `server`.
class ShippedProgram {
public:
    ShippedProgram(const RankingSite& server, const QString& dataHome) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"LD_PRELOAD"_s, QStringLiteral(TOVALEN_WINDOW_DRIVER));
        // A sanitizer runtime of the programs would otherwise refuse to start after a preloaded library.
        environment.insert(u"ASAN_OPTIONS"_s, u"verify_asan_link_order=0"_s);
        environment.insert(u"XDG_DATA_HOME"_s, dataHome);
        const std::string prefix = server.BoardUrlPrefix();
        environment.insert(u"TOVALEN_BOARD_URL"_s, QString::fromStdString(prefix));
        environment.insert(u"TOVALEN_API_URL"_s, QString::fromStdString(server.Site().todayApiPrefix));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TOVALEN_PROGRAM), {});
        m_process.waitForStarted(Answer);
    }
    ~ShippedProgram() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void Send(const QString& command) { m_process.write((command + u'\n').toUtf8()); }
    /// The next line the driver says, or "" when none comes within the bound.
    QString Next() {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < Answer && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(200);
        return m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed() : QString();
    }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

class TestShippedProgram : public QObject {
    Q_OBJECT
private slots:
    void commandLineLinksNeitherQtNorCurl();
    void onlyFetchingOpensLibcurl_data();
    void onlyFetchingOpensLibcurl();
    void startPickHistoryAndClose();
    void closesAtOnceWhileADownloadHangs();
};

// The command line starts without Qt; libcurl is opened only by the commands that fetch.
void TestShippedProgram::commandLineLinksNeitherQtNorCurl() {
    QProcess ldd;
    ldd.start(u"ldd"_s, {QStringLiteral(TOVALEN_PROGRAM)});
    QVERIFY(ldd.waitForFinished(10000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    QVERIFY2(libraries.contains(u"libc.so"_s), qPrintable(libraries));
    QVERIFY2(!libraries.contains(u"libQt"_s), qPrintable(libraries));
    QVERIFY2(!libraries.contains(u"libcurl"_s), qPrintable(libraries));
}

void TestShippedProgram::onlyFetchingOpensLibcurl_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("opensLibcurl");
    const QString closed = u"http://127.0.0.1:"_s + QString::number(tovalen::testsupport::ClosedPort());
    QTest::newRow("--history") << QStringList{u"--history"_s, u"长江大桥"_s} << false;
    QTest::newRow("--list-boards") << QStringList{u"--list-boards"_s} << false;
    QTest::newRow("--print") << QStringList{u"--print"_s, u"--board-url"_s, closed + u"/buzz?b="_s, u"--api-url"_s,
                                            closed + u"/api/board?platform=pc&tab="_s}
                             << true;
}

// The dynamic loader names every library it opens, so what a command loads is seen from outside.
void TestShippedProgram::onlyFetchingOpensLibcurl() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, opensLibcurl);
    QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LD_DEBUG"_s, u"files"_s);
    environment.insert(u"XDG_DATA_HOME"_s, dataHome.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TOVALEN_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(Answer));
    const QString loaderLog = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(loaderLog.contains(u"libc.so"_s), "the loader said nothing");
    QCOMPARE(loaderLog.contains(u"libcurl"_s), opensLibcurl);
}

void TestShippedProgram::startPickHistoryAndClose() {
    RankingSite server;
    QVERIFY(server.Port() > 0);
    server.SetPage(
        1, BoardPage({{"1", "中国女排零封美国", true, "rise", "288726"}, {"2", "KT TL", false, "fall", "4321"}}));
    server.SetPage(26, BoardPage({{"1", "流浪地球", false, "fair", "99"}}));
    QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());

    ShippedProgram program(server, dataHome.path());
    QCOMPARE(program.Next(), u"painted"_s);
    program.Send(u"rows"_s);
    QCOMPARE(program.Next(), u"rows 2 中国女排零封美国"_s);

    program.Send(u"pick 26"_s);
    QCOMPARE(program.Next(), u"picked Tovalen  \u2014  全部"_s);
    program.Send(u"rows"_s);
    QCOMPARE(program.Next(), u"rows 1 流浪地球"_s);
    QCOMPARE(server.Hits(26), 1);

    // Both refreshes went into the history file under XDG_DATA_HOME, which the dialog reads.
    program.Send(u"history"_s);
    const QString dialog = program.Next();
    QVERIFY2(dialog.startsWith(u"dialog "_s) && dialog.contains(u"流浪地球"_s), qPrintable(dialog));
    QVERIFY(QFile::exists(dataHome.filePath(u"tovalen/history.sqlite3"_s)));

    program.Send(u"close"_s);
    QVERIFY(program.Process().waitForFinished(Answer));
    QCOMPARE(program.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.Process().exitCode(), 0);
}

// The first refresh waits on a server that never answers while the test runs: closing the window stops the
// download and joins its worker, and the process ends at once with status 0.
void TestShippedProgram::closesAtOnceWhileADownloadHangs() {
    RankingSite server;
    QVERIFY(server.Port() > 0);
    server.SetPage(1, "<html></html>");
    server.Hold(1);
    QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());

    ShippedProgram program(server, dataHome.path());
    QCOMPARE(program.Next(), u"painted"_s);
    QTRY_COMPARE_WITH_TIMEOUT(server.Hits(1), 1, Answer);

    QElapsedTimer clock;
    clock.start();
    program.Send(u"close"_s);
    // The held request lasts until the server goes away at the end of this test, far beyond this bound.
    QVERIFY2(program.Process().waitForFinished(Answer), "the program waited for its download");
    qInfo("closed %lld ms after the close command", static_cast<long long>(clock.elapsed()));
    QVERIFY2(clock.elapsed() < 2000, "the window did not close at once");
    QCOMPARE(program.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.Process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestShippedProgram)
#include "shipped_program_test.moc"
