// The baselines of startup.sh: an empty Qt window of the program's size that closes itself once it
// has been painted, as tovalen_under_test does with "first-paint". With "label" the window shows one line
// of Chinese text, so the cost of the first text (the font database, a CJK font and its glyphs) is seen
// apart from the program's own.

#include <string_view>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "app/close_after_first_paint.h"

using tovalen::testsupport::CloseAfterFirstPaint;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.setFixedSize(439, 566);
    if (argc > 1 && std::string_view(argv[1]) == "label")
        (new QLabel(QString::fromUtf8("实时热点排行榜 今日热点 电影 电视剧"), &window))->move(8, 8);
    window.installEventFilter(new CloseAfterFirstPaint(window));
    window.show();
    return QApplication::exec();
}
