// Preloaded (LD_PRELOAD) into the shipped window program by the shipped-program test, it drives the window
// as a user would and says what it sees, so that the test runs the executables as they are installed, with
// no hook of their own. One command a line on standard input, one answer a line on standard output:
//   rows               -> "rows <count> <keyword of row 0>" once the ranking list has rows
//   pick <BoardId>     -> "picked <caption>" after a double-click on the tree's node of that board
//   history            -> "dialog <title>" once the history dialog of row 0's keyword is shown
//   close              -> closes the main window as its close button would (the process then ends)
// and, unasked, "painted" after the window's first paint.

#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QWidget* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("mainWindow"))
            return widget;
    return nullptr;
}

template <typename T> T* Child(const char* name) {
    QWidget* window = MainWindow();
    return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Runs `check` every 50 ms until it returns true.
void Poll(std::function<bool()> check) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check = std::move(check)] {
        if (check())
            timer->deleteLater();
    });
    timer->start(50);
}

void Pick(int boardId) {
    QWidget* window = MainWindow();
    auto* tree = Child<QTreeWidget>("boardTree");
    if (!window || !tree)
        return Say(QStringLiteral("no tree"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() != boardId)
            continue;
        tree->setCurrentItem(*it);
        tree->scrollToItem(*it);
        const QPoint at = tree->viewport()->mapTo(window, tree->visualItemRect(*it).center());
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
        return Say(QStringLiteral("picked ") + window->windowTitle());
    }
    Say(QStringLiteral("no board"));
}

void ShowHistory() {
    auto* list = Child<QTableWidget>("rankList");
    auto* action = Child<QAction>("historyAction");
    if (!list || !action || list->rowCount() == 0)
        return Say(QStringLiteral("no history item"));
    list->selectRow(0);
    action->trigger();
    Poll([] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                Say(QStringLiteral("dialog ") + dialog->windowTitle());
                return true;
            }
        }
        return false;
    });
}

void Run(const QString& command) {
    if (command == QLatin1String("rows")) {
        Poll([] {
            auto* list = Child<QTableWidget>("rankList");
            if (!list || list->rowCount() == 0)
                return false;
            const QTableWidgetItem* keyword = list->item(0, 1);
            Say(QStringLiteral("rows %1 ").arg(list->rowCount()) + (keyword ? keyword->text() : QString()));
            return true;
        });
    } else if (command.startsWith(QLatin1String("pick "))) {
        Pick(command.mid(5).toInt());
    } else if (command == QLatin1String("history")) {
        ShowHistory();
    } else if (command == QLatin1String("close")) {
        if (QWidget* window = MainWindow())
            window->close();
    }
}

class Driver final : public QObject {
public:
    Driver()
        : QObject(qApp) {
        qApp->installEventFilter(this);
        // Inside the application's constructor the event loop is not there yet.
        QMetaObject::invokeMethod(this, &Driver::ListenToInput, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_painted && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("mainWindow")) {
            m_painted = true;
            QTimer::singleShot(0, this, [] { Say(QStringLiteral("painted")); });
        }
        return false;
    }

private:
    void ListenToInput() {
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                input->setEnabled(false);
                return;
            }
            m_pending.append(buffer, static_cast<qsizetype>(got));
            for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
                const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
                m_pending.remove(0, end + 1);
                Run(line);
            }
        });
    }

    QByteArray m_pending;
    bool m_painted = false;
};

// Runs inside the QApplication constructor, whenever the program creates it.
void StartDriver() {
    new Driver;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)
