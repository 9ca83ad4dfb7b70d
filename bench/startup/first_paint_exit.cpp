// Loaded into a Qt program by startup.sh (through first_paint_preload, or preloaded itself into an older
// build's program): once the program's first window has been painted, writes the moment (CLOCK_MONOTONIC,
// nanoseconds) into the file that TOVALEN_FIRST_PAINT_FILE names, if any, and closes the window as the user's
// close button would. With TOVALEN_CLOSE_AFTER=first-refresh the window closes once its first refresh has come
// back instead. So the program as it is shipped is timed without a hook of its own, and so is the baseline.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace {

enum class CloseAfter { FirstPaint, FirstRefresh };

// The signal that the program's window emits when a refresh has come back, applied or dropped as stale.
constexpr const char* RefreshDelivered = "refreshDelivered(quint64,bool)";
// A first refresh against a closed port comes back within a second; a run that waits this long is broken.
constexpr int RefreshTimeoutMs = 60'000;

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

// The measurement cannot be made: say why and end the run with a status that startup_runs.py reports.
[[noreturn]] void Fail(const char* why, int status) {
    std::fprintf(stderr, "first_paint_exit: %s\n", why);
    std::fflush(stderr);
    std::_Exit(status);
}

// Watches the program's windows through an application-wide event filter. In first-refresh mode it connects
// the first shown window's refreshDelivered signal to its close() slot; the window's class is the program's,
// not known here, so both are found through the meta-object system. The refresh starts with the first paint,
// so a connection made when the window is shown cannot miss it.
class WindowWatcher final : public QObject {
public:
    WindowWatcher(CloseAfter closeAfter, QObject* parent)
        : QObject(parent)
        , m_closeAfter(closeAfter) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && m_closeAfter == CloseAfter::FirstRefresh && !m_refreshWatched)
            m_refreshWatched = CloseAfterFirstRefresh(*window);
        if (event->type() != QEvent::Paint)
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        // Runs once the paint event has been handled and the window's back buffer flushed.
        QTimer::singleShot(0, window, [this, window] {
            ReportFirstPaint();
            if (m_closeAfter == CloseAfter::FirstPaint)
                window->close();
            else if (!m_refreshWatched)
                Fail("the first window painted has no signal refreshDelivered(quint64,bool)", 3);
        });
        return false;
    }

private:
    bool CloseAfterFirstRefresh(QWidget& window) {
        const QMetaObject* type = window.metaObject();
        const int signal = type->indexOfSignal(RefreshDelivered);
        if (signal < 0)
            return false;
        const QMetaMethod close = QWidget::staticMetaObject.method(QWidget::staticMetaObject.indexOfSlot("close()"));
        // Queued, as a user's click would come: after the refresh has been applied and its signal handled.
        const auto connection = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection);
        if (!QObject::connect(&window, type->method(signal), &window, close, connection))
            return false;
        QTimer::singleShot(RefreshTimeoutMs, this, [] { Fail("no refresh came back within 60 s", 4); });
        return true;
    }

    CloseAfter m_closeAfter;
    bool m_refreshWatched = false;
};

// Runs inside the QApplication constructor, whenever the program creates it.
void WatchForFirstPaint() {
    const char* mode = std::getenv("TOVALEN_CLOSE_AFTER");
    CloseAfter closeAfter = CloseAfter::FirstPaint;
    if (mode != nullptr && std::string_view(mode) == "first-refresh")
        closeAfter = CloseAfter::FirstRefresh;
    else if (mode != nullptr && *mode != '\0' && std::string_view(mode) != "first-paint")
        Fail("TOVALEN_CLOSE_AFTER is neither first-paint nor first-refresh", 2);
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new WindowWatcher(closeAfter, application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForFirstPaint)
