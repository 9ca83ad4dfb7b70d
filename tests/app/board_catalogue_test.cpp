/*
 * Qt Test checks of the board catalogue: the flat pre-order list that BoardCatalogue() returns,
 * with a level-1 root, level-2 categories and level-3 boards, and the addresses and captions that
 * BoardUrl and BoardCaption build. The _data slots supply one row per category or address case.
 * The paired slots fetch those columns and check positions, texts, ids and flags against the list.
 * Each slot calls BoardCatalogue() afresh rather than sharing one result.
 */
#include <set>

#include <QTest>

#include "app/board_catalogue.h"

using namespace Qt::StringLiterals;
using tovalen::app::BoardCatalogue;
using tovalen::app::BoardNode;

namespace {

QString Text(const BoardNode& node) {
    // The length is passed explicitly, so the conversion does not depend on a terminating zero.
    return QString::fromUtf8(node.text.data(), static_cast<qsizetype>(node.text.size()));
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

class TestBoardCatalogue : public QObject {
    Q_OBJECT
private slots:
    void rootAndSize();
    void category_data();
    void category();
    void boardsInCategories();
    void addressesAndCaptions_data();
    void addressesAndCaptions();
    void defaultAndOtherPrefix();
};

void TestBoardCatalogue::rootAndSize() {
    const auto nodes = BoardCatalogue();
    // 100 nodes are the root, 12 categories and 87 boards, as counted below.
    QCOMPARE(nodes.size(), std::size_t{100});
    QCOMPARE(Text(nodes[0]), u"Tovalen单"_s);
    QCOMPARE(nodes[0].level, 1);
    QCOMPARE(nodes[0].boardId, 0);
    QVERIFY(nodes[0].open);
    QVERIFY(!nodes[0].bold);
    int categories = 0;
    int boards = 0;
    // Every node after the root must be a category or a board; the failure message prints the
    // node's text.
    for (const BoardNode& node : nodes.subspan(1)) {
        QVERIFY2(node.level == 2 || node.level == 3, node.text.data());
        categories += node.level == 2;
        boards += node.level == 3;
    }
    QCOMPARE(categories, 12);
    QCOMPARE(boards, 87);
}

// Each category at its pre-order position, followed by exactly its boards ("text=BoardId", in order).
void TestBoardCatalogue::category_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("boards");
    // Positions follow from the board counts: 热点 at 1 has 6 boards, so 人物 is at 1 + 1 + 6 = 8; its
    // 11 boards put 科技 at 20.
    QTest::newRow("热点") << 1 << u"热点"_s << true
                          << u"实时热点=1 今日热点=341 七日热点=42 民生热点=342 娱乐热点=344 体育热点=11"_s;
    QTest::newRow("人物")
        << 8 << u"人物"_s << false
        << u"热点人物=258 名家人物=258 公益人物=612 财经人物=261 体坛人物=255 主持人=454 历史人物=259 互联网人物=257 女明星=1570 男明星=1569 欧美明星=491"_s;
    QTest::newRow("科技") << 20 << u"科技"_s << false << u"手机=1566 软件=1627"_s;
    QTest::newRow("电影") << 23 << u"电影"_s << false << u"爱情=338 喜剧=340 惊悚=339 科幻=437 剧情=337 全部=26"_s;
    QTest::newRow("电视剧")
        << 30 << u"电视剧"_s << false
        << u"偶像=349 言情=350 古装=351 家庭伦理=448 美剧=452 韩剧=453 日剧=466 港剧=464 台剧=465 泰剧=467 全部=4"_s;
    QTest::newRow("综艺") << 42 << u"综艺"_s << false
                          << u"访谈综艺=439 情感综艺=440 选秀综艺=441 内地综艺=368 港台综艺=369 全部=19"_s;
    QTest::newRow("动漫") << 49 << u"动漫"_s << false
                          << u"搞笑=442 益智=443 冒险=444 情感=623 国产=445 日本=446 欧美=447 全部=23"_s;
    QTest::newRow("小说")
        << 58 << u"小说"_s << false
        << u"奇幻玄幻=353 都市言情=355 武侠仙侠=354 青春校园=1508 穿越架空=1509 惊悚悬疑=356 历史军事=459 游戏竞技=1512 耽美同人=1510 文学经典=1513 全部=7"_s;
    QTest::newRow("游戏") << 70 << u"游戏"_s << false << u"网页游戏=173 网络游戏=62 手机游戏=524 单机游戏=451"_s;
    QTest::newRow("汽车")
        << 75 << u"汽车"_s << false
        << u"热搜汽车=1540 微型车=1543 小型车=1544 中级车=1545 豪华车=1548 MPV=1549 汽车月度榜=1564"_s;
    QTest::newRow("生活")
        << 83 << u"生活"_s << false
        << u"旅游城市=302 风景名胜=14 博物馆=1579 宠物=24 小吃=1434 畅销书=450 高校=12 化妆品=1565 奢侈品=270 慈善公益组织=167"_s;
    QTest::newRow("旅游") << 94 << u"旅游"_s << false
                          << u"岛屿=1590 国内景点=1581 国外景点=1582 中国名镇=1591 中国名山=1592"_s;
}

void TestBoardCatalogue::category() {
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(bool, open);
    QFETCH(QString, boards);
    const auto nodes = BoardCatalogue();
    const BoardNode& category = nodes[static_cast<std::size_t>(position)];
    QCOMPARE(Text(category), name);
    QCOMPARE(category.level, 2);
    QCOMPARE(category.boardId, 0);
    QVERIFY(category.bold);
    QCOMPARE(category.open, open);

    // No board name contains a space, so each token is one "text=BoardId" pair.
    const QStringList expected = boards.split(u' ');
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const BoardNode& board = nodes[static_cast<std::size_t>(position + 1 + i)];
        const QString actual = Text(board) + u'=' + QString::number(board.boardId);
        QCOMPARE(actual, expected[i]);
        QCOMPARE(board.level, 3);
        QVERIFY(!board.bold);
        // Of all the boards listed here, only these three, the first boards of 科技, 游戏 and 动漫, are
        // open.
        const bool openFlag = actual == u"手机=1566"_s || actual == u"网页游戏=173"_s || actual == u"搞笑=442"_s;
        QCOMPARE(board.open, openFlag);
    }
    // The next node is the next category, or the end of the catalogue.
    const std::size_t next = static_cast<std::size_t>(position + 1 + expected.size());
    QVERIFY(next == nodes.size() || nodes[next].level == 2);
}

void TestBoardCatalogue::boardsInCategories() {
    // Every board needs a positive id, 258 must belong to exactly two boards, and the 全部 boards of
    // five categories must carry the ids 26, 4, 19, 23 and 7.
    int sharing258 = 0;
    std::set<int> allIds;
    for (const BoardNode& node : BoardCatalogue()) {
        if (node.level != 3)
            continue;
        QVERIFY(node.boardId > 0);
        sharing258 += node.boardId == 258;
        if (Text(node) == u"全部"_s)
            allIds.insert(node.boardId);
    }
    QCOMPARE(sharing258, 2);
    // Because a std::set is compared, the order of the 全部 boards does not matter.
    QCOMPARE(allIds, (std::set<int>{26, 4, 19, 23, 7}));
}

void TestBoardCatalogue::addressesAndCaptions_data() {
    QTest::addColumn<int>("boardId");
    QTest::addColumn<QString>("nodeText");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("caption");
    // Each caption is "Tovalen", two spaces, an em dash, two spaces and the node's text.
    QTest::newRow("real-time") << 1 << u"实时热点"_s << u"http://top.baidu.com/buzz?b=1"_s
                               << u"Tovalen  \u2014  实时热点"_s;
    QTest::newRow("shared id") << 258 << u"名家人物"_s << u"http://top.baidu.com/buzz?b=258"_s
                               << u"Tovalen  \u2014  名家人物"_s;
    QTest::newRow("all") << 26 << u"全部"_s << u"http://top.baidu.com/buzz?b=26"_s << u"Tovalen  \u2014  全部"_s;
    // A category has BoardId 0 and is expected to get an empty address, while its caption is
    // formed like a board's.
    QTest::newRow("category") << 0 << u"热点"_s << QString() << u"Tovalen  \u2014  热点"_s;
}

void TestBoardCatalogue::addressesAndCaptions() {
    QFETCH(int, boardId);
    QFETCH(QString, nodeText);
    QFETCH(QString, address);
    QFETCH(QString, caption);
    QCOMPARE(Utf8(tovalen::app::BoardUrl(boardId)), address);
    QCOMPARE(Utf8(tovalen::app::BoardCaption(nodeText.toStdString())), caption);
}

void TestBoardCatalogue::defaultAndOtherPrefix() {
    // With one argument BoardUrl uses the default prefix; a second argument replaces it, so board
    // 341 becomes ".../buzz?b=341" on the local address.
    QCOMPARE(tovalen::app::BoardUrl(1), std::string(tovalen::app::DefaultBoardUrl));
    QCOMPARE(tovalen::app::BoardUrl(341, "http://127.0.0.1:8080/buzz?b="),
             std::string("http://127.0.0.1:8080/buzz?b=341"));
}

QTEST_GUILESS_MAIN(TestBoardCatalogue)
#include "board_catalogue_test.moc"
