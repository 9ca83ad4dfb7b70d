/*
 * Colours the cells of one list from the process-wide registry at paint time, by adjusting the
 * style option that Qt fills before it draws each cell.
 */
#include "app/cell_colour_delegate.h"

#include <QBrush>
#include <QPalette>

#include "app/qt_list_control.h"

namespace tovalen::app {

CellColourDelegate::CellColourDelegate(listcolour::ListControlId list, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_list(list) {}

void CellColourDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base class fills the option first, so its palette holds the list's colours when Base is
    // read below.
    QStyledItemDelegate::initStyleOption(option, index);
    const listcolour::CellColourRegistry* registry = listcolour::ProcessCellColourRegistry();
    if (!registry)
        return;
    // The option carries the list's palette, so Base is the list's current text background.
    const auto colours =
        registry->Lookup(m_list, index.row(), index.column(), ToColorRef(option->palette.color(QPalette::Base)));
    // Without colours for this cell, the option stays as the style made it.
    if (!colours)
        return;
    option->palette.setColor(QPalette::Text, ToQColor(colours->text));
    option->backgroundBrush = QBrush(ToQColor(colours->background));
}

} // namespace tovalen::app
