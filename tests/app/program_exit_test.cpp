#include <QProcess>
#include <QTest>

#include "board_page_server.h"

class TestProgramExit : public QObject {
    Q_OBJECT
private slots:
    void closingDuringDownloadEndsAtOnce();
};

// The program's first refresh hangs on a server that never answers while the test runs; closing the
// window must still end the process (no join on the worker), with exit code 0.
void TestProgramExit::closingDuringDownloadEndsAtOnce() {
    tovalen::testsupport::BoardPageServer server;
    QVERIFY(server.Port() > 0);
    server.SetPage(1, "<html></html>");
    server.Hold(1);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TOVALEN_UNDER_TEST), {QString::fromStdString(server.Prefix())});
    QVERIFY(program.waitForStarted(10000));

    // The request has reached the server and waits there.
    QTRY_VERIFY_WITH_TIMEOUT(server.Hits(1) == 1, 30000);
    QCOMPARE(program.state(), QProcess::Running);

    program.write("close\n");
    program.closeWriteChannel();
    // The held request lasts until the server goes away at the end of this test, far beyond this bound.
    QVERIFY2(program.waitForFinished(15000), "the program waited for its download");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(server.Hits(1), 1);
}

QTEST_GUILESS_MAIN(TestProgramExit)
#include "program_exit_test.moc"
