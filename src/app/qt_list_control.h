#pragma once
// RankList as the cell colour registry sees it, and the colour conversions between the registry and Qt.

#include <QColor>

#include "listcolour/cell_colour_registry.h"

class QAbstractItemView;
class QWidget;

namespace tovalen::app {

/// 0x00BBGGRR to an opaque QColor.
QColor ToQColor(listcolour::ColorRef colour);
/// A QColor to 0x00BBGGRR (alpha dropped).
listcolour::ColorRef ToColorRef(const QColor& colour);

/// A Qt item view as a listcolour::ListControl: named by its window and itself, coloured by its palette's
/// text and base colours (read afresh at each call), repainted through its viewport. Use it on the UI thread.
class QtListControl final : public listcolour::ListControl {
public:
    QtListControl(const QWidget* window, QAbstractItemView* view);

    listcolour::ListControlId Identity() const override;
    listcolour::ColorRef TextColour() const override;
    listcolour::ColorRef TextBackgroundColour() const override;
    void Repaint() override;

private:
    const QWidget* m_window;
    QAbstractItemView* m_view;
};

} // namespace tovalen::app
