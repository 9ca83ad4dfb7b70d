// Preloaded (LD_PRELOAD) into a Qt program by startup.sh: once the program's first window has been
// painted, writes the moment (CLOCK_MONOTONIC, nanoseconds) into the file that TOVALEN_FIRST_PAINT_FILE
// names, if any, and closes the window as the user's close button would. So the program as it is shipped,
// with its modules, is timed to its first paint without a hook of its own, and so is the baseline.

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace {

void ReportFirstPaint() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* path = std::getenv("TOVALEN_FIRST_PAINT_FILE");
    if (path == nullptr || *path == '\0')
        return;
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
        std::fclose(file);
    }
}

class CloseFirstPaintedWindow final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        // Runs once the paint event has been handled and the window's back buffer flushed.
        QTimer::singleShot(0, widget, [widget] {
            ReportFirstPaint();
            widget->close();
        });
        return false;
    }
};

// Runs inside the QApplication constructor, whenever the program creates it.
void WatchForFirstPaint() {
    QCoreApplication::instance()->installEventFilter(new CloseFirstPaintedWindow);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForFirstPaint)
