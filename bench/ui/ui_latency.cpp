// How late the UI thread's event loop runs while refreshes overlap. A precise 1 ms timer records the gap
// between its ticks; a gap beyond 1 ms is time the loop spent elsewhere (applying a result, painting, or
// waiting for a core). Measured with the window idle, then during rounds of 20 overlapping board picks
// against a local server that answers each request on its own thread after a random 0-300 ms delay. Each
// pick stops the download of the one before, so what crosses to the UI thread is every refresh that finished
// before the next pick (dropped as stale) and the last one of the round (applied). The window is the shipped
// one (WindowProgram, as main builds it), without a history file.
//
//     ui_latency [rounds]      (QT_QPA_PLATFORM defaults to offscreen; run it under xvfb-run for X11)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app/window_program.h"
#include "boards/fetch_board.h"
#include "boards/row_collector.h"
#include "scrape/board_page_scraper.h"
#include "support/raw_test_server.h"

namespace {

using tovalen::app::MainWindow;
using tovalen::boards::BoardOutcome;
using tovalen::testsupport::RawConnection;
using tovalen::testsupport::RawTestServer;

constexpr int OverlappingPicks = 20;
constexpr int PickSpacingMs = 20;
constexpr int MaxDelayMs = 300;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
}

// The real real-time page when the shared pages are there, else the project's realistic fixture.
std::pair<std::string, std::string> BoardPage() {
    std::string page = ReadFile(TOVALEN_SHARED_PAGES "/buzz-b1-realtime.html");
    if (!page.empty())
        return {"buzz-b1-realtime.html", page};
    return {"board-realistic.html", ReadFile(TOVALEN_FIXTURES "/board-realistic.html")};
}

// Gaps between the ticks of a 1 ms timer, in microseconds, recorded while the event loop runs.
class TickRecorder {
public:
    TickRecorder() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_gapsUs.push_back(static_cast<double>(now - m_last) / 1000.0);
            m_last = now;
        });
    }
    void Start() {
        m_gapsUs.clear();
        m_last = -1;
        m_clock.start();
        m_timer.start();
    }
    std::vector<double> Stop() {
        m_timer.stop();
        return m_gapsUs;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    std::vector<double> m_gapsUs;
};

void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double Percentile(std::vector<double> sorted, double p) {
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

// The median of `runs` timings of `step`, in microseconds; `before` runs untimed ahead of each.
template <typename Before, typename Step> double MedianUs(int runs, Before before, Step step) {
    std::vector<double> us;
    for (int i = 0; i < runs; ++i) {
        before();
        QElapsedTimer clock;
        clock.start();
        step();
        us.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    }
    return Percentile(us, 0.5);
}

// What a refresh of the page hands to the UI thread: the old site's page read into rows, as a fetch reads it.
BoardOutcome OutcomeOf(const std::string& page) {
    tovalen::boards::RowCollector collector;
    tovalen::scrape::ScrapeBoardPage(page, collector);
    BoardOutcome outcome;
    outcome.effects = collector.Effects();
    outcome.rows = collector.TakeRows();
    outcome.source = tovalen::boards::RowSource::OldSitePage;
    return outcome;
}

void Report(const char* phase, const std::vector<double>& gapsUs, int refreshes, int applied) {
    // Lateness of a tick: how much longer than the 1 ms period the loop took to come back to the timer.
    std::vector<double> late;
    late.reserve(gapsUs.size());
    for (double gap : gapsUs)
        late.push_back(std::max(0.0, gap - 1000.0));
    const double max = late.empty() ? 0 : *std::max_element(late.begin(), late.end());
    std::printf("%-28s %7zu %9.0f %9.0f %9.0f %9.0f %10d %8d\n", phase, late.size(), Percentile(late, 0.5),
                Percentile(late, 0.99), Percentile(late, 0.999), max, refreshes, applied);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // Named, not a structured binding: the server's handler captures the page, which clang before 16 refuses.
    const std::pair<std::string, std::string> namedPage = BoardPage();
    const std::string& pageName = namedPage.first;
    const std::string& page = namedPage.second;
    std::mutex randomMutex;
    std::mt19937 random(1010);
    RawTestServer server([&](RawConnection& connection) {
        int delay = 0;
        {
            const std::lock_guard lock(randomMutex);
            delay = std::uniform_int_distribution<int>(0, MaxDelayMs)(random);
        }
        if (connection.Pause(std::chrono::milliseconds(delay)))
            connection.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                            std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    });
    if (!server.Listening()) {
        std::fprintf(stderr, "ui_latency: no loopback server\n");
        return 1;
    }

    int delivered = 0;
    int applied = 0;
    std::uint64_t lastDelivered = 0;
    {
        tovalen::boards::SiteAddresses site;
        site.boardUrlPrefix = server.Url("/buzz?b=");
        site.todayApiPrefix = server.Url("/api/board?platform=pc&tab=");
        tovalen::app::WindowProgram program(site, std::string());
        MainWindow& window = program.Window();
        QObject::connect(&window, &MainWindow::refreshDelivered, &window, [&](quint64 request, bool wasApplied) {
            ++delivered;
            applied += wasApplied;
            lastDelivered = request;
        });
        program.Show();
        auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("boardTree"));
        auto* list = window.findChild<QTableWidget*>(QStringLiteral("rankList"));
        std::vector<QTreeWidgetItem*> boards;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() > 0)
                boards.push_back(*it);

        // The first refresh, then a quiet window.
        while (delivered < 1)
            RunEventsFor(10);
        const int startRows = list->rowCount();
        TickRecorder recorder;
        recorder.Start();
        RunEventsFor(2000);
        const std::vector<double> idle = recorder.Stop();

        delivered = applied = 0;
        recorder.Start();
        for (int round = 0; round < rounds; ++round) {
            for (int pick = 0; pick < OverlappingPicks; ++pick) {
                tree->setCurrentItem(boards[static_cast<std::size_t>(round * OverlappingPicks + pick) % boards.size()]);
                window.PickBoard();
                RunEventsFor(PickSpacingMs);
            }
            // A stopped refresh is never delivered: the round ends when its last pick has come back.
            while (lastDelivered != window.LatestRequest())
                RunEventsFor(5);
            RunEventsFor(100);
        }
        const std::vector<double> busy = recorder.Stop();

        std::printf("ui_latency: QT_QPA_PLATFORM=%s, page %s (%zu bytes, %d rows), %d rounds of %d picks %d ms "
                    "apart, server delay 0-%d ms\n",
                    qgetenv("QT_QPA_PLATFORM").constData(), pageName.c_str(), page.size(), startRows, rounds,
                    OverlappingPicks, PickSpacingMs, MaxDelayMs);
        std::printf("lateness of a 1 ms timer tick, microseconds\n");
        std::printf("%-28s %7s %9s %9s %9s %9s %10s %8s\n", "phase", "ticks", "p50", "p99", "p99.9", "max", "refreshes",
                    "applied");
        Report("idle window", idle, 0, 0);
        Report("20 overlapping refreshes", busy, delivered, applied);

        // What one applied result costs the UI thread: the apply step, and the list's repaint after it.
        const BoardOutcome result = OutcomeOf(page);
        const double applyUs = MedianUs(
            50, [&] { list->setRowCount(0); }, [&] { window.ApplyRefresh(window.LatestRequest(), result); });
        const double repaintUs = MedianUs(
            50, [] {}, [&] { list->viewport()->repaint(); });
        // The same repaint with a plain delegate, to show what the paint-time colour lookup adds.
        QAbstractItemDelegate* colourDelegate = list->itemDelegate();
        QStyledItemDelegate plain;
        list->setItemDelegate(&plain);
        const double plainRepaintUs = MedianUs(
            50, [] {}, [&] { list->viewport()->repaint(); });
        list->setItemDelegate(colourDelegate);
        std::printf("UI thread per applied result (%zu rows), median of 50: apply %.0f us, list repaint %.0f us "
                    "(%.0f us with a plain delegate)\n",
                    result.rows.size(), applyUs, repaintUs, plainRepaintUs);
        window.close();
    }
    return 0;
}
