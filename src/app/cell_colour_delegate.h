#pragma once
// Paints the cells of one list in the colours that the cell colour registry holds for them.

#include <QStyledItemDelegate>

#include "listcolour/cell_colour_registry.h"

namespace tovalen::app {

/// Set on a list as its item delegate; asks the process-wide registry at paint time. A cell with a record
/// is drawn in the record's colours, any other cell black on the list's text background, and while the
/// registry has no entry for the list (or there is no registry) the list keeps its own colours.
class CellColourDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellColourDelegate(listcolour::ListControlId list, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    listcolour::ListControlId m_list;
};

} // namespace tovalen::app
