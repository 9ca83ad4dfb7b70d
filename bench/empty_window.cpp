// The baseline of bench/startup.sh: an empty Qt window of the program's size that closes itself once it
// has been painted, as tovalen_under_test does with "first-paint".

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Closes the window after its first paint event has been handled.
class CloseAfterFirstPaint : public QObject {
public:
    explicit CloseAfterFirstPaint(QWidget& window)
        : QObject(&window)
        , m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Paint) {
            m_window.removeEventFilter(this);
            QTimer::singleShot(0, &m_window, [this] { m_window.close(); });
        }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.setFixedSize(439, 566);
    window.installEventFilter(new CloseAfterFirstPaint(window));
    window.show();
    return QApplication::exec();
}
