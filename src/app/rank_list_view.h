#pragma once
// RankList: the ranking list of the window, five columns, filled from a board's rows.

#include <memory>
#include <span>
#include <vector>

#include <QTableWidget>

#include "app/qt_list_control.h"
#include "boards/board_row.h"
#include "boards/fetch_board.h"
#include "listcolour/cell_colour_registry.h"
#include "watch/watch_matcher.h"

namespace tovalen::app {

/// The ranking list: rank, keyword, mark, search index and trend. ShowRows paints a board's rows, their mark
/// and trend colours recorded in the cell colour registry for the list's window `owner`, which installs the
/// paint-time lookup (InstallCellColourDraw) the first time a colour is recorded. Use it on the UI thread.
class RankListView final : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 5;

    RankListView(listcolour::ParentWindow& owner, QWidget* parent);

    /// Deletes every row and sets the list's text colour to black; the registry keeps its records.
    void Clear();
    /// Appends the rows in one step with the list's updates off, records the colours of their marks and
    /// trends, then the colour calls of the page that no row explains (`stray`), in their order.
    void ShowRows(const std::vector<boards::BoardRow>& rows, const std::vector<boards::StrayColour>& stray = {});
    /// Sets the keywords of the rows that match a watched word in bold; `firstRow` is the list row of the
    /// matched rows' first row (the rows a ShowRows call appended start at the row count before it).
    void MarkWatched(int firstRow, std::span<const watch::Match> matches);

    /// The selected row, or -1 when none is.
    int SelectedRow() const;
    /// Column 1 of the selected row; empty when no row is selected.
    QString SelectedKeyword() const;

    /// Puts the paint-time colour lookup on the list; true once it is there.
    bool InstallCellColourDraw();
    /// Gives the list its own delegate back: whatever it paints afterwards is in its own colours.
    void RemoveCellColourDraw();

private:
    void SetColour(int row, int column, listcolour::ColorRef colour);

    listcolour::ParentWindow& m_owner;
    QtListControl m_control;
    QAbstractItemDelegate* m_ownDelegate = nullptr;
    QAbstractItemDelegate* m_cellColourDelegate = nullptr;
};

} // namespace tovalen::app
