// The baseline of bench/startup.sh: an empty Qt window of the program's size that closes itself once it
// has been painted, as tovalen_under_test does with "first-paint".

#include <QApplication>
#include <QWidget>

#include "app/close_after_first_paint.h"

using tovalen::testsupport::CloseAfterFirstPaint;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.setFixedSize(439, 566);
    window.installEventFilter(new CloseAfterFirstPaint(window));
    window.show();
    return QApplication::exec();
}
