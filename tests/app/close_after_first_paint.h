#pragma once
// Ends a start-up measurement: closes a window once its first paint event has been handled. Used by
// tovalen_under_test ("first-paint") and by the empty-window baseline of bench/startup.sh.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace tovalen::testsupport {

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

} // namespace tovalen::testsupport
