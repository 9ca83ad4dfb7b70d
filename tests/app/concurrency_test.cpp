// Many overlapping refreshes against a slow server: the list must end up showing the last board picked,
// whole and in its own colours, however the results of earlier picks arrive.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/main_window.h"
#include "listcolour/cell_colour_registry.h"
#include "support/board_page.h"
#include "support/inks.h"
#include "support/ranking_site.h"
#include "support/raw_test_server.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using tovalen::app::MainWindow;
using tovalen::testsupport::BoardPage;
using tovalen::testsupport::BoardPageRow;
using tovalen::testsupport::Inks;
using tovalen::testsupport::InksOf;
using tovalen::testsupport::RawConnection;
using tovalen::testsupport::RawTestServer;

namespace {

constexpr int Picks = 200;
constexpr int AllDelivered = 90000; // bound for every refresh to come back, generous for sanitizer builds
constexpr int LastBoardId = 11;     // "体育热点", picked last and only then
constexpr int MaxDelayMs = 300;

// Each board's page differs from every other's: its own number of rows, keywords that carry its BoardId,
// and trend words and new marks laid out by BoardId, so that the colours differ too.
const char* const TrendWords[] = {"rise", "fall", "fair"};

int RowCount(int boardId) {
    return 1 + boardId % 9;
}
std::string Keyword(int boardId, int row) {
    return "榜" + std::to_string(boardId) + "行" + std::to_string(row);
}
int TrendOf(int boardId, int row) {
    return (boardId + row) % 3;
}
bool IsNew(int boardId, int row) {
    return (boardId * 7 + row) % 3 == 0;
}
std::string SearchIndex(int boardId, int row) {
    return std::to_string(boardId * 100 + row);
}

// The board's page, in the old site's markup.
std::string PageOf(int boardId) {
    std::vector<BoardPageRow> rows;
    for (int row = 0; row < RowCount(boardId); ++row)
        rows.push_back({std::to_string(row + 1), Keyword(boardId, row), IsNew(boardId, row),
                        TrendWords[TrendOf(boardId, row)], SearchIndex(boardId, row)});
    return BoardPage(rows);
}

// "GET /buzz?b=<id> HTTP/1.1" -> id; -1 for anything else.
int BoardIdOf(const std::string& request) {
    const std::string key = "/buzz?b=";
    const std::size_t at = request.find(key);
    return at == std::string::npos ? -1 : std::atoi(request.c_str() + at + key.size());
}

// Serves every board's page after a random delay of 0 to MaxDelayMs, each request on its own thread, so
// that any number of refreshes are in flight at once and finish in no particular order. The last board
// answers at once: the slower answers to the picks before it then arrive after its own.
class SlowBoardServer {
public:
    SlowBoardServer()
        : m_server([this](RawConnection& connection) { Answer(connection); }) {}

    bool Listening() const { return m_server.Listening(); }
    std::string Prefix() const { return m_server.Url("/buzz?b="); }
    int Requests() const { return m_server.ConnectionCount(); }
    int Answered() const {
        const std::lock_guard lock(m_mutex);
        return m_answered;
    }

private:
    void Answer(RawConnection& connection) {
        const int boardId = BoardIdOf(connection.Request());
        std::chrono::milliseconds delay{0};
        if (boardId != LastBoardId) {
            const std::lock_guard lock(m_mutex);
            delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, MaxDelayMs)(m_random));
        }
        if (connection.Pause(delay)) {
            const std::string body = boardId > 0 ? PageOf(boardId) : std::string();
            connection.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        }
        const std::lock_guard lock(m_mutex);
        ++m_answered;
    }

    mutable std::mutex m_mutex;
    std::mt19937 m_random{20181010};
    int m_answered = 0;
    RawTestServer m_server; // last: stopped and joined before the members its scripts use
};

QTreeWidgetItem* BoardNode(QTreeWidget* tree, int boardId) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == boardId)
            return *it;
    return nullptr;
}

std::vector<QTreeWidgetItem*> BoardNodesExcept(QTreeWidget* tree, int boardId) {
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int id = (*it)->data(0, Qt::UserRole).toInt();
        if (id > 0 && id != boardId)
            nodes.push_back(*it);
    }
    return nodes;
}

QString Cell(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

// The shipped window fetching from the slow server.
struct Fixture : tovalen::testsupport::WindowFixture {
    explicit Fixture(const std::string& prefix)
        : WindowFixture(tovalen::testsupport::SiteAt(prefix)) {}

    // Picks boards of the catalogue other than the last one, in a fixed random order and a few ms apart,
    // with events processed between them: every third pick is a real double-click, the others select the
    // node and call PickBoard. Then the last board is picked by a double-click.
    void PickInQuickSuccession() {
        const std::vector<QTreeWidgetItem*> others = BoardNodesExcept(tree, LastBoardId);
        std::mt19937 random(7);
        for (int pick = 1; pick < Picks; ++pick) {
            QTreeWidgetItem* node = others[random() % others.size()];
            if (pick % 3 == 0) {
                DoubleClick(node);
            } else {
                tree->setCurrentItem(node);
                window.PickBoard();
            }
            QTest::qWait(static_cast<int>(2 + random() % 4));
        }
        DoubleClick(BoardNode(tree, LastBoardId));
    }
};

} // namespace

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lastOfManyPicksIsShown();
    void closingWithRefreshesInFlight();
};

void TestConcurrency::init() {
    tovalen::listcolour::CreateCellColourRegistry();
}

void TestConcurrency::cleanup() {
    tovalen::listcolour::ReleaseCellColourRegistry();
}

// 200 picks a few ms apart, each refresh answered after its own random delay: whatever arrives in between
// is shown or dropped, and once everything is back the list holds the last board's rows, in its colours,
// under its caption.
void TestConcurrency::lastOfManyPicksIsShown() {
    SlowBoardServer server;
    QVERIFY(server.Listening());
    Fixture f(server.Prefix());
    QVERIFY(f.Ready());

    f.PickInQuickSuccession();
    QCOMPARE(f.window.LatestRequest(), std::uint64_t{1 + Picks});
    auto lastAt = [&] {
        for (int i = 0; i < f.delivered.count(); ++i)
            if (f.delivered.at(i).at(0).toULongLong() == 1 + Picks)
                return i;
        return -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lastAt() >= 0, AllDelivered);
    // Whatever was still downloading then has had time to come back.
    QTest::qWait(MaxDelayMs + 1000);
    QVERIFY(server.Requests() <= 1 + Picks);

    // Each pick stopped the downloads before it, so most refreshes never came back; nothing applied after
    // the last pick's result, and whatever came back later was stale and dropped.
    QVERIFY2(f.delivered.count() < 1 + Picks, "the refreshes of earlier picks were not stopped");
    QCOMPARE(f.delivered.at(lastAt()).at(1).toBool(), true);
    for (int i = lastAt() + 1; i < f.delivered.count(); ++i)
        QCOMPARE(f.delivered.at(i).at(1).toBool(), false);

    QCOMPARE(f.window.windowTitle(), u"Tovalen  \u2014  体育热点"_s);
    QCOMPARE(f.tree->currentItem(), BoardNode(f.tree, LastBoardId));
    QCOMPARE(f.window.CurrentBoardUrl(), server.Prefix() + std::to_string(LastBoardId));

    const int rows = RowCount(LastBoardId);
    QCOMPARE(f.list->rowCount(), rows);
    const QString trendMarks[] = {u"▲"_s, u"▼"_s, u"-"_s};
    const tovalen::listcolour::ColorRef trendColours[] = {tovalen::listcolour::Red, tovalen::listcolour::Green,
                                                          tovalen::listcolour::Black};
    const Inks trendInks[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    const tovalen::listcolour::ListControlId listId{reinterpret_cast<std::uintptr_t>(&f.window),
                                                    reinterpret_cast<std::uintptr_t>(f.list)};
    const QImage image = f.list->viewport()->grab().toImage();
    auto cellRect = [&](int row, int column) { return f.list->visualRect(f.list->model()->index(row, column)); };
    for (int row = 0; row < rows; ++row) {
        const QByteArray where = "row " + QByteArray::number(row);
        const bool isNew = IsNew(LastBoardId, row);
        const int trend = TrendOf(LastBoardId, row);
        const QStringList expected = {QString::number(row + 1), QString::fromStdString(Keyword(LastBoardId, row)),
                                      isNew ? u"新"_s : u"-"_s, QString::fromStdString(SearchIndex(LastBoardId, row)),
                                      trendMarks[trend]};
        for (int column = 0; column < 5; ++column)
            QVERIFY2(Cell(f.list, row, column) == expected[column], where.constData());

        // The colours recorded for the marked cells, and as they are painted.
        const auto newColour = tovalen::listcolour::ProcessCellColourRegistry()->Lookup(listId, row, 2, 0xFFFFFF);
        const auto trendColour = tovalen::listcolour::ProcessCellColourRegistry()->Lookup(listId, row, 4, 0xFFFFFF);
        QVERIFY(newColour && trendColour);
        QVERIFY2(newColour->text == (isNew ? tovalen::listcolour::Red : tovalen::listcolour::Black), where.constData());
        QVERIFY2(trendColour->text == trendColours[trend], where.constData());
        QVERIFY2(InksOf(image, cellRect(row, 2)) == (isNew ? Inks{true, false, false} : Inks{false, false, true}),
                 where.constData());
        QVERIFY2(InksOf(image, cellRect(row, 4)) == trendInks[trend], where.constData());
        QVERIFY2(InksOf(image, cellRect(row, 1)) == (Inks{false, false, true}), where.constData());
    }
}

// The window goes away while refreshes are still downloading: closing it stops them and joins their workers,
// so nothing of theirs runs on afterwards (the sanitizer builds would see a late touch of the freed window),
// and no request starts after it.
void TestConcurrency::closingWithRefreshesInFlight() {
    SlowBoardServer server;
    QVERIFY(server.Listening());
    {
        Fixture f(server.Prefix());
        QVERIFY(f.Ready());
        f.PickInQuickSuccession();
        QVERIFY(server.Answered() < 1 + Picks);
    }
    const int requests = server.Requests();
    QTest::qWait(MaxDelayMs + 1000);
    QCOMPARE(server.Requests(), requests);
}

QTEST_MAIN(TestConcurrency)
#include "concurrency_test.moc"
