// The window's modules as the program loads them, from a program in their own folder: the window module
// maps neither Qt Charts nor the JSON reader, so neither costs anything before the window's first paint; the
// history module brings Qt Charts when a history is first asked for and shows the keyword's dialog from a
// real history file.

#include <fstream>
#include <sstream>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "app/history_module.h"
#include "app/module_loader.h"
#include "app/window_module.h"
#include "history/history_store.h"
#include "history_snapshots.h"

using namespace Qt::Literals::StringLiterals;
using namespace tovalen;

namespace {

std::string MappedFiles() {
    std::ifstream maps("/proc/self/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    return text.str();
}

bool Mapped(const std::string& library) {
    return MappedFiles().find(library) != std::string::npos;
}

history::Snapshot RealtimeBoard(std::int64_t at, int rank) {
    return testsupport::RealtimeSnapshot(at, {testsupport::Row(rank, "315晚会", 7'000'000)});
}

} // namespace

class ModuleTest : public QObject {
    Q_OBJECT
private slots:
    void windowModuleLeavesChartsAndJsonOut();
    void historyModuleShowsTheKeyword();
};

void ModuleTest::windowModuleLeavesChartsAndJsonOut() {
    std::string reason;
    QVERIFY2(app::LoadModuleEntry(app::WindowModuleFile, app::WindowEntryName, reason) != nullptr, reason.c_str());
    QVERIFY(Mapped("tovalen-window.so"));
    QVERIFY(Mapped("libQt6Widgets"));
    QVERIFY(!Mapped("libQt6Charts"));
    QVERIFY(!Mapped("libsimdjson"));
    QVERIFY(!Mapped("libcurl"));
}

void ModuleTest::historyModuleShowsTheKeyword() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string path = folder.filePath(u"history.sqlite3"_s).toStdString();
    {
        history::HistoryStore store(path);
        QVERIFY(store.Record(RealtimeBoard(1'773'619'200, 5)).ok());
        QVERIFY(store.Record(RealtimeBoard(1'773'619'800, 2)).ok());
    }
    QVERIFY(!Mapped("libQt6Charts"));
    std::string reason;
    auto* show = reinterpret_cast<app::HistoryEntry*>(
        app::LoadModuleEntry(app::HistoryModuleFile, app::HistoryEntryName, reason));
    QVERIFY2(show != nullptr, reason.c_str());

    QWidget parent;
    const QString keyword = u"315晚会"_s;
    std::string problem = "unset";
    show(&parent, &path, &keyword, 1, &problem);
    QCOMPARE(problem, std::string());
    QVERIFY(Mapped("libQt6Charts"));
    auto* dialog = parent.findChild<QDialog*>(u"historyDialog"_s);
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible() && !dialog->isModal());
    QCOMPARE(dialog->windowTitle(), u"历史走势 - 315晚会 - 热点/实时热点"_s);
    QCOMPARE(testsupport::LabelText(*dialog, u"snapshotCount"_s), u"2"_s);
    QCOMPARE(testsupport::LabelText(*dialog, u"bestRank"_s), u"2"_s);
    dialog->close();

    // A keyword that the file does not hold is a dialog of one line.
    const QString unknown = u"无此词"_s;
    show(&parent, &path, &unknown, 1, &problem);
    QCOMPARE(problem, std::string());
    const auto dialogs = parent.findChildren<QDialog*>(u"historyDialog"_s);
    QVERIFY(!dialogs.isEmpty());
    QVERIFY(testsupport::LabelText(*dialogs.last(), u"noHistory"_s).contains(unknown));
}

QTEST_MAIN(ModuleTest)
#include "module_test.moc"
