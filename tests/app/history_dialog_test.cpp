// The history dialog, built from a real history file: one point per snapshot on the rank line, the index
// line where the page gave an index, both broken where the keyword was off the board, a time axis that spans
// the keyword's own snapshots, the summary beside the chart, and one line where there is no chart.

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTest>

#include "app/history_dialog.h"
#include "dialog_labels.h"
#include "history/history_store.h"
#include "support/history_snapshots.h"

using namespace Qt::Literals::StringLiterals;
using namespace tovalen;

namespace {

using testsupport::LabelText;
using testsupport::Row;

history::Snapshot Board(std::int64_t at, std::vector<tovalen::boards::BoardRow> entries) {
    return testsupport::RealtimeSnapshot(at, std::move(entries));
}

} // namespace

class HistoryDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsTheKeywordOnTheBoard_data();
    void showsTheKeywordOnTheBoard();
    void saysSoInOneLineWithoutHistory_data();
    void saysSoInOneLineWithoutHistory();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<history::HistoryStore> m_store;
};

void HistoryDialogTest::initTestCase() {
    QVERIFY(m_folder.isValid());
    qputenv("TZ", "UTC0");
    m_store = std::make_unique<history::HistoryStore>(m_folder.filePath(u"history.sqlite3"_s).toStdString());
    const std::int64_t start = 1'773'619'200; // 2026-03-16 00:00 UTC
    // "315晚会" climbs from 5 to 1 and ends pinned; "鸡爪" has no index in one snapshot; "回来的词" leaves the
    // board after its first snapshot and comes back twenty minutes later; board 26 has its own.
    const history::Outcome outcomes[] = {
        m_store->Record(Board(start, {Row(5, "315晚会", 5'000'000), Row(9, "鸡爪", 100), Row(20, "回来的词", 50)})),
        m_store->Record(Board(start + 600, {Row(2, "315晚会", 7'000'000), Row(9, "鸡爪", std::nullopt)})),
        m_store->Record(
            Board(start + 1200, {Row(1, "315晚会", 7'800'000), Row(8, "鸡爪", 300), Row(15, "\u200B回来的词", 60)})),
        m_store->Record(Board(start + 1800, {Row(0, "315晚会", 7'900'000), Row(14, "回来的词", 70)})),
        m_store->Record(Board(start + 2400, {Row(3, "置顶词", 1)})),
    };
    for (const history::Outcome& outcome : outcomes)
        QVERIFY2(outcome.ok(), outcome.detail.c_str());
    history::Snapshot film = Board(start + 3000, {Row(12, "315晚会", std::nullopt)});
    film.boardId = 26;
    QVERIFY(m_store->Record(film).ok());
}

void HistoryDialogTest::showsTheKeywordOnTheBoard_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("board");
    QTest::addColumn<QList<int>>("rankLines"); // the points of each stretch of the rank line
    QTest::addColumn<int>("indexPoints");
    QTest::addColumn<QString>("bestRank");
    QTest::addColumn<QStringList>("rankLabels");
    QTest::addColumn<QString>("lastSeen");
    QTest::addColumn<int>("spanMinutes"); // from the first snapshot to the last
    QTest::newRow("climbs, then pinned") << u"315晚会"_s << 1 << QList<int>{4} << 4 << u"1"_s
                                         << QStringList{u"置顶"_s, u"1"_s, u"5"_s} << u"2026-03-16 00:30"_s << 30;
    QTest::newRow("one index missing") << u"鸡爪"_s << 1 << QList<int>{3} << 2 << u"8"_s << QStringList{u"1"_s, u"9"_s}
                                       << u"2026-03-16 00:20"_s << 20;
    QTest::newRow("left and came back") << u"回来的词"_s << 1 << QList<int>{1, 2} << 3 << u"14"_s
                                        << QStringList{u"1"_s, u"10"_s, u"20"_s} << u"2026-03-16 00:30"_s << 30;
    QTest::newRow("another board") << u"315晚会"_s << 26 << QList<int>{1} << 0 << u"12"_s
                                   << QStringList{u"1"_s, u"10"_s, u"12"_s} << u"2026-03-16 00:50"_s << 0;
}

void HistoryDialogTest::showsTheKeywordOnTheBoard() {
    QFETCH(QString, keyword);
    QFETCH(int, board);
    const std::string text = keyword.toStdString();
    auto* dialog = new app::HistoryDialog(keyword, u"实时热点"_s, m_store->KeywordHistory(text, board),
                                          m_store->KeywordSummary(text, board));
    QPointer<app::HistoryDialog> alive(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(!dialog->isModal());

    const auto* view = dialog->findChild<QChartView*>(u"historyChart"_s);
    QVERIFY(view != nullptr);
    // One rank line and one index line for each stretch of snapshots that hold the keyword, in time order.
    QList<int> rankLines;
    int rankPoints = 0;
    qreal previousEnd = 0;
    for (const QAbstractSeries* series : view->chart()->series()) {
        const auto* line = qobject_cast<const QLineSeries*>(series);
        QVERIFY(line != nullptr);
        if (line->objectName() != u"rankSeries"_s)
            continue;
        QVERIFY(line->count() > 0);
        QVERIFY2(line->at(0).x() > previousEnd, "the stretches overlap");
        previousEnd = line->at(line->count() - 1).x();
        rankLines.append(static_cast<int>(line->count()));
        rankPoints += static_cast<int>(line->count());
    }
    QTEST(rankLines, "rankLines");
    int indexPoints = 0;
    for (const QLineSeries* line : view->chart()->findChildren<QLineSeries*>(u"indexSeries"_s))
        indexPoints += static_cast<int>(line->count());
    QTEST(indexPoints, "indexPoints");
    auto* rank = view->chart()->findChild<QLineSeries*>(u"rankSeries"_s);
    QVERIFY(rank != nullptr);
    // The rank axis runs downwards: 1 (or the pinned place) at the top.
    QCategoryAxis* axis = nullptr;
    for (QAbstractAxis* attached : rank->attachedAxes())
        if (auto* category = qobject_cast<QCategoryAxis*>(attached))
            axis = category;
    QVERIFY(axis != nullptr);
    QVERIFY(axis->isReverse());
    QTEST(axis->categoriesLabels(), "rankLabels");
    // The time axis spans the keyword's snapshots and a little room, not the time up to today; a single
    // snapshot gets an hour either side.
    const auto* time = view->chart()->findChild<QDateTimeAxis*>(u"timeAxis"_s);
    QVERIFY(time != nullptr);
    QFETCH(int, spanMinutes);
    const qint64 first = static_cast<qint64>(rank->at(0).x());
    const qint64 last = first + qint64{spanMinutes} * 60'000;
    const qint64 room = spanMinutes == 0 ? 3'600'000 : std::max<qint64>((last - first) / 10, 120'000);
    const qint64 before = first - time->min().toMSecsSinceEpoch();
    const qint64 after = time->max().toMSecsSinceEpoch() - last;
    QVERIFY2(before > 0 && before <= room, qPrintable(QString::number(before)));
    QVERIFY2(after > 0 && after <= room, qPrintable(QString::number(after)));
    QCOMPARE(LabelText(*dialog, u"firstSeen"_s).left(10), u"2026-03-16"_s);
    QTEST(LabelText(*dialog, u"lastSeen"_s), "lastSeen");
    QTEST(LabelText(*dialog, u"bestRank"_s), "bestRank");
    QCOMPARE(LabelText(*dialog, u"snapshotCount"_s), QString::number(rankPoints));
    QVERIFY(dialog->findChild<QLabel*>(u"noHistory"_s) == nullptr);

    dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
}

void HistoryDialogTest::saysSoInOneLineWithoutHistory_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    QTest::newRow("never on the board") << u"没有的词"_s << QString() << u"「没有的词」在实时热点没有历史记录。"_s;
    QTest::newRow("only on another board") << u"置顶词"_s << QString() << u"「置顶词」在实时热点没有历史记录。"_s;
    QTest::newRow("unreadable file") << u"315晚会"_s << u"garbage.sqlite3"_s
                                     << u"历史记录不可用：文件已损坏，已原样保留。"_s;
}

void HistoryDialogTest::saysSoInOneLineWithoutHistory() {
    QFETCH(QString, keyword);
    QFETCH(QString, path);
    history::HistoryResult points;
    history::SummaryResult summary;
    const int board = keyword == u"置顶词"_s ? 26 : 1;
    if (path.isEmpty()) {
        points = m_store->KeywordHistory(keyword.toStdString(), board);
        summary = m_store->KeywordSummary(keyword.toStdString(), board);
    } else {
        QFile garbage(m_folder.filePath(path));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
        garbage.close();
        history::HistoryStore store(garbage.fileName().toStdString(), history::HistoryStore::Mode::ReadOnly);
        points = store.KeywordHistory(keyword.toStdString(), board);
        summary = store.KeywordSummary(keyword.toStdString(), board);
    }
    app::HistoryDialog dialog(keyword, u"实时热点"_s, points, summary);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.findChild<QChartView*>() == nullptr);
    QTEST(LabelText(dialog, u"noHistory"_s), "line");
}

QTEST_MAIN(HistoryDialogTest)
#include "history_dialog_test.moc"
