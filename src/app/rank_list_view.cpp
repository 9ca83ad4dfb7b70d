/*
 * Fills a fixed five-column table from board rows, one row each, and records each row's mark and
 * trend colours in the cell colour registry through the owning window. Those recorded colours are
 * drawn only while a CellColourDelegate replaces the view's own delegate. InstallCellColourDraw
 * puts it in place, and RemoveCellColourDraw gives the view back the delegate it had before.
 */
#include "app/rank_list_view.h"

#include <charconv>
#include <string>
#include <string_view>

#include <QHeaderView>

#include "app/cell_colour_delegate.h"
#include "boards/row_looks.h"

namespace tovalen::app {

using namespace Qt::StringLiterals;

namespace {

// Widths in pixels, in the order of the header labels; together they take 295 pixels.
constexpr int ColumnWidths[RankListView::ColumnCount] = {40, 120, 25, 70, 40};

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The trend cell: its glyph and, when the history gave the trend, the places gained or lost ("▲3", "▼12").
std::string TrendText(const boards::BoardRow& row) {
    std::string text(boards::LookOf(row.trend).glyph);
    int rank = 0;
    // The rank must parse as a whole integer, or only the glyph is shown. For example, rank "5"
    // with previous rank 8 and trend Up gives the glyph followed by "3". A rank such as "5+" or an
    // empty rank adds no number, and neither does an unchanged place.
    const auto [end, error] = std::from_chars(row.rank.data(), row.rank.data() + row.rank.size(), rank);
    const bool moved = row.trend == boards::Trend::Up || row.trend == boards::Trend::Down;
    if (moved && row.previousRank && error == std::errc() && end == row.rank.data() + row.rank.size() &&
        *row.previousRank != rank)
        text += std::to_string(*row.previousRank > rank ? *row.previousRank - rank : rank - *row.previousRank);
    return text;
}

// The whole keyword, which its column often cuts, and the site's one-sentence summary when it gave one. Rich
// text, so that a long summary wraps; what the site sent is escaped.
QString KeywordTip(const boards::BoardRow& row) {
    // Both the keyword and the summary are escaped, so markup sent by the site shows as plain text
    // inside the tip.
    QString tip = u"<p><b>"_s + FromUtf8(row.keyword).toHtmlEscaped() + u"</b></p>"_s;
    if (!row.desc.empty())
        tip += u"<p>"_s + FromUtf8(row.desc).toHtmlEscaped() + u"</p>"_s;
    return tip;
}

void SetTextColour(QWidget* view, const QColor& text) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Text, text);
    view->setPalette(palette);
}

} // namespace

RankListView::RankListView(listcolour::ParentWindow& owner, QWidget* parent)
    : QTableWidget(0, ColumnCount, parent)
    , m_owner(owner)
    , m_control(parent, this) {
    setObjectName(u"rankList"_s);
    setHorizontalHeaderLabels({u"排名"_s, u"关键词"_s, u"新"_s, u"搜索指数"_s, u"升降"_s});
    QHeaderView* header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    // The style's minimum would widen the 25-pixel column of the new mark.
    header->setMinimumSectionSize(10);
    for (int column = 0; column < ColumnCount; ++column)
        setColumnWidth(column, ColumnWidths[column]);
    // Header clicks stay pressable but do nothing: no sorting, and with whole-row selection a header
    // click selects no column.
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font's height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // The view starts black on white. m_control reads these two palette colours as the list's text
    // and background.
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
}

void RankListView::Clear() {
    setRowCount(0);
    // Only the rows and the text colour are reset; the colours recorded in the registry stay.
    SetTextColour(this, Qt::black);
}

void RankListView::ShowRows(const std::vector<boards::BoardRow>& rows, const std::vector<boards::StrayColour>& stray) {
    // The rows go to the list that the pick emptied, all in one step with the list's updates off.
    setUpdatesEnabled(false);
    for (const boards::BoardRow& row : rows) {
        const boards::RowLook& mark = boards::LookOf(row.mark);
        const boards::RowLook& trend = boards::LookOf(row.trend);
        // Rows are appended after any that are already there. After Clear, the first appended row
        // is row 0, which is the firstRow that MarkWatched expects.
        const int r = rowCount();
        insertRow(r);
        const std::string trendText = TrendText(row);
        const std::string_view cells[ColumnCount] = {row.rank, row.keyword, mark.glyph, row.index, trendText};
        for (int column = 0; column < ColumnCount; ++column)
            setItem(r, column, new QTableWidgetItem(FromUtf8(cells[column])));
        item(r, 1)->setToolTip(KeywordTip(row));
        // Columns 2 and 4 hold the mark and the trend. Recording a colour through the owner may
        // install the paint-time lookup the first time.
        SetColour(r, 2, mark.colour);
        SetColour(r, 4, trend.colour);
    }
    // Stray colours are recorded after every row's own colours, in the order given.
    for (const boards::StrayColour& call : stray)
        SetColour(call.row, call.column, call.colour);
    setUpdatesEnabled(true);
}

void RankListView::MarkWatched(int firstRow, std::span<const watch::Match> matches) {
    for (const watch::Match& match : matches) {
        // A match's row counts from firstRow. A match that lands past the end of the list has no
        // item, so it is skipped.
        QTableWidgetItem* keyword = item(firstRow + static_cast<int>(match.row), 1);
        if (!keyword)
            continue;
        // Nothing here removes the bold again; only deleting the rows drops it.
        QFont font = keyword->font();
        font.setBold(true);
        keyword->setFont(font);
    }
}

void RankListView::SetColour(int row, int column, listcolour::ColorRef colour) {
    listcolour::SetCellColour(m_owner, m_control, row, column, colour);
}

int RankListView::SelectedRow() const {
    const QItemSelectionModel* selection = selectionModel();
    // Selection is single and by whole rows, so the first selected row found is the only one.
    for (int row = 0; row < rowCount(); ++row) {
        if (selection->isRowSelected(row, QModelIndex()))
            return row;
    }
    return -1;
}

QString RankListView::SelectedKeyword() const {
    const int row = SelectedRow();
    const QTableWidgetItem* keyword = row < 0 ? nullptr : item(row, 1);
    return keyword ? keyword->text() : QString();
}

bool RankListView::InstallCellColourDraw() {
    // A second call keeps the delegate already in place. Otherwise m_ownDelegate would be
    // overwritten with the colour delegate.
    if (m_cellColourDelegate)
        return true;
    m_ownDelegate = itemDelegate();
    m_cellColourDelegate = new CellColourDelegate(m_control.Identity(), this);
    setItemDelegate(m_cellColourDelegate);
    return true;
}

void RankListView::RemoveCellColourDraw() {
    if (!m_cellColourDelegate)
        return;
    setItemDelegate(m_ownDelegate);
    // The delegate is destroyed later by the event loop rather than at once. From here on, the
    // view paints through its own delegate.
    m_cellColourDelegate->deleteLater();
    m_cellColourDelegate = nullptr;
}

} // namespace tovalen::app
