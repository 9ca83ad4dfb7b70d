// The window's trend where today's site says every item stayed: the worker works it out from the history
// before it records the refresh, and the list shows the places gained or lost ("▲3" in red, "▼12" in green),
// the keyword as the site sent it; a history file deleted while the window runs gives way to a new one.

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_window.h"
#include "support/inks.h"
#include "support/query_file.h"
#include "support/ranking_site.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using tovalen::testsupport::Inks;
using tovalen::testsupport::InksOf;
using tovalen::testsupport::QueryFile;
using tovalen::testsupport::RankingSite;
using tovalen::testsupport::WindowFixture;

namespace {

constexpr int Delivery = 15000; // bound for a refresh to come back, generous for sanitizer builds

// Today's real-time list as its endpoint answers: `words` ranked from 1, every one "same".
std::string RealtimeAnswer(const std::string& updateTime, const std::vector<std::string>& words) {
    std::string items;
    for (std::size_t i = 0; i < words.size(); ++i) {
        items += i == 0 ? "" : ",";
        items += R"({"word":")" + words[i] + R"(","index":)" + std::to_string(i) + R"(,"hotScore":")" +
                 std::to_string(5000 - i) + R"(","hotTag":"0","hotChange":"same"})";
    }
    return R"({"success":true,"data":{"cards":[{"typeName":"realtime","updateTime":")" + updateTime +
           R"(","content":[)" + items + "]}]}}";
}

// 词1 to 词14, then the same list ten minutes later: 词4 up three places, 词1 down twelve, 新词 new at 4, and
// 词9 sent behind a zero-width space.
const std::vector<std::string> First = {"词1", "词2", "词3",  "词4",  "词5",  "词6",  "词7",
                                        "词8", "词9", "词10", "词11", "词12", "词13", "词14"};
const std::vector<std::string> Second = {"词4", "词2",       "词3",  "新词", "词5",  "词6", "词7",
                                         "词8", "\u200B词9", "词10", "词11", "词12", "词1", "词14"};

QString Cell(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestWindowTrend : public QObject {
    Q_OBJECT
private slots:
    void paintsThePlacesFromTheHistory();
    void keepsTheSitesTrendWithoutAHistory();
    void startsANewFileWhenTheHistoryIsDeleted();

private:
    QTemporaryDir m_folder;
};

void TestWindowTrend::paintsThePlacesFromTheHistory() {
    RankingSite site;
    QVERIFY(site.Running());
    site.SetEndpoint("realtime", RealtimeAnswer("1773619200", First));
    const std::string path = m_folder.filePath(u"trend.sqlite3"_s).toStdString();
    WindowFixture f(site.Site(), path);
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    QCOMPARE(f.list->rowCount(), 14);
    QCOMPARE(Cell(f.list, 3, 4), u"-"_s);

    site.SetEndpoint("realtime", RealtimeAnswer("1773619800", Second));
    f.window.RefreshShownBoard();
    QVERIFY(f.WaitForDelivery(2, Delivery));
    QCOMPARE(f.status->text(), QString());
    struct Expected {
        int row;
        QString keyword;
        QString trend;
        bool red, green, dark;
    };
    const Expected rows[] = {
        {0, u"词4"_s, u"▲3"_s, true, false, false},   {1, u"词2"_s, u"-"_s, false, false, true},
        {3, u"新词"_s, u"▲"_s, true, false, false},   {8, u"\u200B词9"_s, u"-"_s, false, false, true},
        {12, u"词1"_s, u"▼12"_s, false, true, false},
    };
    for (const Expected& e : rows) {
        const QByteArray where = "row " + QByteArray::number(e.row);
        QCOMPARE(Cell(f.list, e.row, 1), e.keyword);
        QCOMPARE(Cell(f.list, e.row, 4), e.trend);
        // As painted, in the trend's colour.
        f.list->scrollToItem(f.list->item(e.row, 4));
        const Inks seen = InksOf(f.list->viewport()->grab().toImage(), f.CellRect(e.row, 4));
        QVERIFY2(seen.red == e.red && seen.green == e.green && seen.dark == e.dark, where.constData());
    }
    // The trends are recorded as shown.
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM snapshots"), 2LL);
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM entries WHERE trend = 2"), 2LL);
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM entries WHERE trend = 3"), 1LL);
}

void TestWindowTrend::keepsTheSitesTrendWithoutAHistory() {
    RankingSite site;
    QVERIFY(site.Running());
    site.SetEndpoint("realtime", RealtimeAnswer("1773619200", First));
    WindowFixture f(site.Site());
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    site.SetEndpoint("realtime", RealtimeAnswer("1773619800", Second));
    f.window.RefreshShownBoard();
    QVERIFY(f.WaitForDelivery(2, Delivery));
    QCOMPARE(f.list->rowCount(), 14);
    for (int row = 0; row < f.list->rowCount(); ++row)
        QCOMPARE(Cell(f.list, row, 4), u"-"_s);
}

// The user deletes the history file (and its log) while the window runs: the next refresh goes to a new
// file at the same path, which knows nothing of the old snapshots, so the site's trend stands.
void TestWindowTrend::startsANewFileWhenTheHistoryIsDeleted() {
    RankingSite site;
    QVERIFY(site.Running());
    site.SetEndpoint("realtime", RealtimeAnswer("1773619200", First));
    const std::string path = m_folder.filePath(u"deleted.sqlite3"_s).toStdString();
    WindowFixture f(site.Site(), path);
    QVERIFY(f.Ready());
    QVERIFY(f.WaitForDelivery(1, Delivery));
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM snapshots"), 1LL);

    std::filesystem::remove(path);
    site.SetEndpoint("realtime", RealtimeAnswer("1773619800", Second));
    f.window.RefreshShownBoard();
    QVERIFY(f.WaitForDelivery(2, Delivery));
    QCOMPARE(f.status->text(), QString());
    QCOMPARE(Cell(f.list, 0, 4), u"-"_s);
    QVERIFY(std::filesystem::exists(path));
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM snapshots"), 1LL);
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM keywords WHERE text = '新词'"), 1LL);
    QCOMPARE(QueryFile(path, "SELECT count(*) FROM entries"), 14LL);
}

QTEST_MAIN(TestWindowTrend)
#include "window_trend_test.moc"
