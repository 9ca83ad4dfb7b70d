// Today's keywords are headlines, often longer than their column and often outside GBK: each can be read in
// whole, from the mouse (the cell's tooltip, with the site's summary) and from the keyboard (the status bar
// while its row is selected), and its characters show as glyphs, not as the missing-glyph box.

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QTest>

#include "app/main_window.h"
#include "boards/fetch_board.h"
#include "support/closed_port.h"
#include "support/ranking_site.h"
#include "support/raw_test_server.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using tovalen::boards::BoardOutcome;
using tovalen::boards::BoardRow;
using tovalen::testsupport::RawConnection;
using tovalen::testsupport::RawTestServer;
using tovalen::testsupport::WindowFixture;

namespace {

constexpr int Delivery = 15000; // bound for a refresh to come back, generous for sanitizer builds

// The shipped window whose first refresh has failed at once (a closed port), ready to be shown rows.
struct Window : WindowFixture {
    Window()
        : WindowFixture(tovalen::testsupport::SiteAt(
              "http://127.0.0.1:" + std::to_string(tovalen::testsupport::ClosedPort()) + "/buzz?b=")) {}
    bool Settled() { return Ready() && WaitForDelivery(1, Delivery); }

    void Show(const std::vector<BoardRow>& rows) {
        BoardOutcome outcome;
        outcome.rows = rows;
        window.ApplyRefresh(window.LatestRequest(), outcome);
    }
    QImage KeywordCell(int row) {
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        return list->viewport()->grab(cell).toImage();
    }
};

BoardRow Row(const char* rank, const QString& keyword, const char* desc = "") {
    BoardRow row;
    row.rank = rank;
    row.keyword = keyword.toStdString();
    row.desc = desc;
    return row;
}

// Whether a font on this machine covers the code point, as fontconfig sees it.
bool InstalledFontCovers(char32_t codePoint) {
    QProcess fcList;
    fcList.start(u"fc-list"_s, {u":charset="_s + QString::number(codePoint, 16), u"family"_s});
    return fcList.waitForFinished(10000) && !fcList.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

class TestHeadline : public QObject {
    Q_OBJECT
private slots:
    void wholeKeywordAndSummaryInTooltip();
    void selectedRowsKeywordInStatusBar();
    void statusLineShowsOutsideTextAsPlainVisibleText();
    void charactersOutsideGbkAreGlyphs_data();
    void charactersOutsideGbkAreGlyphs();
};

void TestHeadline::wholeKeywordAndSummaryInTooltip() {
    Window w;
    QVERIFY(w.Settled());
    const QString headline = u"国家统计局发布2026年11月份国民经济运行情况：生产需求稳中有进"_s;
    w.Show({Row("1", headline, "11月份，全国规模以上工业增加值同比增长5.2%。"), Row("2", u"A<b>&C"_s)});

    const QString tip = w.list->item(0, 1)->toolTip();
    QVERIFY2(tip.contains(headline) && tip.contains(u"全国规模以上工业增加值同比增长5.2%"_s), qPrintable(tip));
    // The tooltip is rich text, so what the site sent is escaped, never read as markup.
    QVERIFY2(w.list->item(1, 1)->toolTip().contains(u"A&lt;b&gt;&amp;C"_s), qPrintable(w.list->item(1, 1)->toolTip()));
    // The cell itself holds the keyword as sent.
    QCOMPARE(w.list->item(0, 1)->text(), headline);
}

void TestHeadline::selectedRowsKeywordInStatusBar() {
    Window w;
    QVERIFY(w.Settled());
    const QString second = u"第二条很长很长很长很长很长很长很长的热搜标题"_s;
    w.Show({Row("1", u"第一条"_s), Row("2", second)});
    w.list->setFocus();
    w.list->selectRow(0);
    QCOMPARE(w.status->text(), u"第一条"_s);
    QTest::keyClick(w.list, Qt::Key_Down);
    QCOMPARE(w.status->text(), second);
}

// A server's reason phrase and a keyword reach the status bar as one line of plain text: control characters as
// escapes, markup as the characters it is made of.
void TestHeadline::statusLineShowsOutsideTextAsPlainVisibleText() {
    RawTestServer server([](RawConnection& connection) {
        connection.Send("HTTP/1.1 404 Not\x1b[2J\rFound\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    QVERIFY(server.Listening());
    WindowFixture w(tovalen::testsupport::SiteAt(server.Url("/buzz?b=")));
    QVERIFY(w.Ready() && w.WaitForDelivery(1, Delivery));
    QCOMPARE(w.status->textFormat(), Qt::PlainText);
    QVERIFY2(w.status->text().contains(u"404 Not\\x1b[2J\\x0dFound"_s), qPrintable(w.status->text()));
    QVERIFY(!w.status->text().contains(QChar(0x1b)) && !w.status->text().contains(u'\r'));

    BoardOutcome outcome;
    outcome.rows = {Row("1", u"<b>粗</b>\n第二行"_s)};
    w.window.ApplyRefresh(w.window.LatestRequest(), outcome);
    w.list->selectRow(0);
    QCOMPARE(w.status->text(), u"<b>粗</b>\\x0a第二行"_s);
}

void TestHeadline::charactersOutsideGbkAreGlyphs_data() {
    QTest::addColumn<uint>("codePoint");
    QTest::newRow("emoji U+1F602") << 0x1F602u;
    QTest::newRow("CJK extension A U+3400") << 0x3400u;
    QTest::newRow("CJK extension B U+20000") << 0x20000u;
}

// A cell of the character is compared with a cell of an unassigned code point, which no font has: that one is
// the missing-glyph box.
void TestHeadline::charactersOutsideGbkAreGlyphs() {
    QFETCH(uint, codePoint);
    if (!InstalledFontCovers(codePoint))
        QSKIP("no font on this machine covers the character (scripts/install-deps.sh installs them)");
    Window w;
    QVERIFY(w.Settled());
    const char32_t character[] = {char32_t(codePoint)};
    const char32_t unassigned[] = {char32_t(0x0378)};
    w.Show({Row("1", QString::fromUcs4(character, 1)), Row("2", QString::fromUcs4(unassigned, 1))});
    const QImage glyph = w.KeywordCell(0);
    const QImage box = w.KeywordCell(1);
    QVERIFY(!glyph.isNull() && glyph.size() == box.size());
    QVERIFY2(glyph != box, "the character is painted as the missing-glyph box");
}

QTEST_MAIN(TestHeadline)
#include "headline_test.moc"
