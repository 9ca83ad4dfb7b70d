// The baselines of startup.sh: an empty Qt window of the program's size. With "label" the window shows one
// line of Chinese text, so the cost of the first text (the font database, a CJK font and its glyphs) is seen
// apart from the program's own. It stays open until it is closed: startup.sh closes it at its first paint
// through first_paint_exit, exactly as it closes the program.

#include <string_view>

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.setFixedSize(439, 566);
    if (argc > 1 && std::string_view(argv[1]) == "label")
        (new QLabel(QString::fromUtf8("实时热点排行榜 今日热点 电影 电视剧"), &window))->move(8, 8);
    window.show();
    return QApplication::exec();
}
