#include "app/history_dialog.h"

#include <algorithm>
#include <chrono>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include "boards/board_catalogue.h"
#include "history/board_snapshot.h"

namespace tovalen::app {

using namespace Qt::Literals::StringLiterals;

namespace {

/// How long the dialog waits for a file that another program holds whole (a compaction).
constexpr std::chrono::milliseconds HistoryReadTimeout{250};

constexpr int ChartWidth = 560;
constexpr int ChartHeight = 340;

qint64 Milliseconds(std::chrono::sys_seconds time) {
    return static_cast<qint64>(time.time_since_epoch().count()) * 1000;
}

QString LocalTime(std::chrono::sys_seconds time) {
    return QDateTime::fromMSecsSinceEpoch(Milliseconds(time)).toString(u"yyyy-MM-dd HH:mm"_s);
}

QLabel* ValueLabel(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Rank labels for an axis that runs from `top` (0 when the keyword was pinned, else 1) down to `bottom`: the
// ends and every tenth place between them.
QCategoryAxis* RankAxis(int top, int bottom) {
    auto* axis = new QCategoryAxis;
    axis->setObjectName(u"rankAxis"_s);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTitleText(u"排名"_s);
    QList<int> marks{top};
    if (top == 0 && bottom >= 1)
        marks.append(1);
    for (int rank = 10; rank < bottom; rank += 10)
        if (rank > marks.back())
            marks.append(rank);
    if (bottom > marks.back())
        marks.append(bottom);
    for (const int rank : marks)
        axis->append(RankLabel(rank), rank);
    // Half a place of room above and below, so that points at the ends are not cut in half.
    axis->setRange(top - 0.5, bottom + 0.5);
    axis->setReverse(true);
    return axis;
}

// A line of the chart; the lines of one quantity share its name, and the legend shows the first of them.
QLineSeries* Line(const QString& objectName, const QString& name, const QColor& colour, bool points) {
    auto* line = new QLineSeries;
    line->setObjectName(objectName);
    line->setName(name);
    line->setColor(colour);
    line->setPointsVisible(points);
    return line;
}

// One rank line and one index line per stretch of the keyword's time on the board: where the board was
// recorded without it, it had left the list, and the lines break there.
QChartView* HistoryChart(const std::vector<history::HistoryPoint>& points) {
    const QColor rankColour(0x20, 0x9f, 0xdf);
    const QColor indexColour(0x99, 0xca, 0x53);
    std::vector<QLineSeries*> ranks;
    std::vector<QLineSeries*> indexes;
    int top = 1;
    int bottom = 1;
    qint64 highest = 0;
    for (const history::HistoryPoint& point : points) {
        if (ranks.empty() || point.afterAbsence) {
            ranks.push_back(Line(u"rankSeries"_s, u"排名"_s, rankColour, true));
            indexes.push_back(Line(u"indexSeries"_s, u"搜索指数"_s, indexColour, false));
        }
        const auto at = static_cast<qreal>(Milliseconds(point.fetchedAt));
        ranks.back()->append(at, point.rank);
        top = std::min(top, point.rank);
        bottom = std::max(bottom, point.rank);
        if (point.searchIndex) {
            indexes.back()->append(at, static_cast<qreal>(*point.searchIndex));
            highest = std::max<qint64>(highest, *point.searchIndex);
        }
    }

    auto* chart = new QChart;
    auto* time = new QDateTimeAxis;
    time->setObjectName(u"timeAxis"_s);
    const qint64 first = Milliseconds(points.front().fetchedAt);
    const qint64 last = Milliseconds(points.back().fetchedAt);
    // The axis spans the keyword's own snapshots and a little room either side, so that the first and last
    // points are not on its edges; a single point gets an hour either side.
    const qint64 margin = first == last ? 3'600'000 : std::max<qint64>((last - first) / 40, 60'000);
    time->setRange(QDateTime::fromMSecsSinceEpoch(first - margin), QDateTime::fromMSecsSinceEpoch(last + margin));
    time->setFormat(last - first > 2 * 86'400'000LL ? u"MM-dd"_s : u"MM-dd HH:mm"_s);
    time->setTickCount(5);
    chart->addAxis(time, Qt::AlignBottom);
    QCategoryAxis* rankAxis = RankAxis(top, bottom);
    chart->addAxis(rankAxis, Qt::AlignLeft);
    auto* indexAxis = new QValueAxis;
    indexAxis->setObjectName(u"indexAxis"_s);
    indexAxis->setTitleText(u"搜索指数"_s);
    indexAxis->setLabelFormat(u"%.0f"_s);
    indexAxis->setRange(0, highest > 0 ? static_cast<qreal>(highest) * 1.05 : 1.0);
    indexAxis->applyNiceNumbers();
    chart->addAxis(indexAxis, Qt::AlignRight);
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        for (QLineSeries* line : {ranks[i], indexes[i]}) {
            chart->addSeries(line);
            line->attachAxis(time);
        }
        ranks[i]->attachAxis(rankAxis);
        indexes[i]->attachAxis(indexAxis);
        if (i > 0) {
            for (QLegendMarker* marker : chart->legend()->markers(ranks[i]) + chart->legend()->markers(indexes[i]))
                marker->setVisible(false);
        }
    }
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto* view = new QChartView(chart);
    view->setObjectName(u"historyChart"_s);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(ChartWidth, ChartHeight);
    return view;
}

QFormLayout* SummaryForm(const history::HistorySummary& summary) {
    auto* form = new QFormLayout;
    form->addRow(u"首次上榜："_s, ValueLabel(LocalTime(summary.firstSeen), u"firstSeen"_s));
    form->addRow(u"最后上榜："_s, ValueLabel(LocalTime(summary.lastSeen), u"lastSeen"_s));
    const QString best = summary.bestRank ? RankLabel(*summary.bestRank) : RankLabel(0);
    form->addRow(u"最高排名："_s, ValueLabel(best, u"bestRank"_s));
    form->addRow(u"快照数："_s, ValueLabel(QString::number(summary.snapshots), u"snapshotCount"_s));
    return form;
}

} // namespace

QString RankLabel(int rank) {
    return rank == 0 ? u"置顶"_s : QString::number(rank);
}

HistoryDialog::HistoryDialog(const QString& keyword, const QString& boardCaption, const history::HistoryResult& history,
                             const history::SummaryResult& summary, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"historyDialog"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(u"历史走势 - "_s + keyword + u" - "_s + boardCaption);

    QString line;
    if (!history.outcome.ok())
        line = QString::fromStdString(history.outcome.message);
    else if (!summary.outcome.ok())
        line = QString::fromStdString(summary.outcome.message);
    else if (history.points.empty())
        line = u"「"_s + keyword + u"」在"_s + boardCaption + u"没有历史记录。"_s;
    auto* layout = new QHBoxLayout(this);
    if (!line.isEmpty()) {
        layout->addWidget(ValueLabel(line, u"noHistory"_s));
        return;
    }
    layout->addWidget(HistoryChart(history.points), 1);
    auto* side = new QVBoxLayout;
    side->addLayout(SummaryForm(summary.summary));
    side->addStretch(1);
    layout->addLayout(side);
}

// The dialog reads with a connection of its own: in WAL mode a reader never waits for the refreshes' writes,
// and it waits only a moment for another program that holds the whole file, so the UI thread is never held
// up for long.
void ShowKeywordHistory(QWidget* parent, const std::string& historyPath, const QString& keyword, int boardId) {
    const std::string text = keyword.toStdString();
    history::HistoryStore reader(historyPath, history::HistoryStore::Mode::ReadOnly, HistoryReadTimeout);
    const std::string board = boards::QualifiedBoardName(boardId);
    auto* dialog =
        new HistoryDialog(keyword, QString::fromUtf8(board.data(), static_cast<qsizetype>(board.size())),
                          reader.KeywordHistory(text, boardId), reader.KeywordSummary(text, boardId), parent);
    dialog->show();
}

} // namespace tovalen::app
