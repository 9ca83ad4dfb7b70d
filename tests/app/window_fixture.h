#pragma once
// The window as the program ships it, for the window tests: built by WindowProgram, as main() builds it.

#include <string>
#include <vector>

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include "app/main_window.h"
#include "app/window_program.h"
#include "boards/fetch_board.h"

namespace tovalen::testsupport {

/// The shipped window fetching from `site` and recording into the history file at `historyPath` (nothing is
/// recorded when it is empty) and following the watch list of `watchFiles` (none by default), with the choices of
/// the settings file at `settingsPath` (none by default: nothing read or saved), shown and active;
/// its first refresh starts with the first paint. Addresses the window would open in the browser are collected
/// in `opened` instead.
struct WindowFixture {
    explicit WindowFixture(boards::SiteAddresses site, const std::string& historyPath = {},
                           app::WatchFiles watchFiles = {}, const std::string& settingsPath = {})
        : program(std::move(site), historyPath, std::move(watchFiles), settingsPath)
        , window(program.Window())
        , delivered(&window, &app::MainWindow::refreshDelivered) {
        window.SetUrlOpener([this](const QUrl& url) { opened.push_back(url.toEncoded()); });
        tree = window.findChild<QTreeWidget*>(QStringLiteral("boardTree"));
        list = window.findChild<QTableWidget*>(QStringLiteral("rankList"));
        status = window.findChild<QLabel*>(QStringLiteral("statusText"));
        menu = window.findChild<QMenu*>(QStringLiteral("keywordMenu"));
        program.Show();
        window.activateWindow();
    }

    bool Ready() { return tree && list && status && menu && QTest::qWaitForWindowActive(&window); }
    bool WaitForDelivery(int count, int bound) {
        return QTest::qWaitFor([&] { return delivered.count() >= count; }, bound);
    }

    // Mouse input through the window, as the platform delivers it: a double-click is press, release,
    // and a second press that Qt turns into the double-click.
    void Click(QWidget* viewport, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window.windowHandle(), button, {}, viewport->mapTo(&window, at));
    }
    void DoubleClick(QWidget* viewport, QPoint at) {
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, viewport->mapTo(&window, at));
    }
    /// A real double-click on the node, scrolled into view first, as the user would.
    void DoubleClick(QTreeWidgetItem* node) {
        tree->scrollToItem(node);
        DoubleClick(tree->viewport(), tree->visualItemRect(node).center());
    }
    QRect CellRect(int row, int column) const { return list->visualRect(list->model()->index(row, column)); }

    app::WindowProgram program;
    app::MainWindow& window;
    QSignalSpy delivered;
    std::vector<QByteArray> opened;
    QTreeWidget* tree = nullptr;
    QTableWidget* list = nullptr;
    QLabel* status = nullptr;
    QMenu* menu = nullptr;
};

} // namespace tovalen::testsupport
