/*
 * Converts colours between the registry's packed 0x00BBGGRR values and QColor, and presents a Qt
 * item view to the cell colour registry as a list control. The control is named by the addresses
 * of its window and view, and it reads its text and background colours from the view's palette at
 * each call.
 */
#include "app/qt_list_control.h"

#include <cstdint>

#include <QAbstractItemView>
#include <QPalette>

namespace tovalen::app {

QColor ToQColor(listcolour::ColorRef colour) {
    // Red is the low byte, so 0x000080FF gives red 255, green 128 and blue 0.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

listcolour::ColorRef ToColorRef(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<listcolour::ColorRef>(rgb.red()) | static_cast<listcolour::ColorRef>(rgb.green()) << 8 |
           static_cast<listcolour::ColorRef>(rgb.blue()) << 16;
}

QtListControl::QtListControl(const QWidget* window, QAbstractItemView* view)
    : m_window(window)
    , m_view(view) {}

listcolour::ListControlId QtListControl::Identity() const {
    return {reinterpret_cast<std::uintptr_t>(m_window), reinterpret_cast<std::uintptr_t>(m_view)};
}

listcolour::ColorRef QtListControl::TextColour() const {
    return ToColorRef(m_view->palette().color(QPalette::Text));
}

listcolour::ColorRef QtListControl::TextBackgroundColour() const {
    return ToColorRef(m_view->palette().color(QPalette::Base));
}

void QtListControl::Repaint() {
    m_view->viewport()->update();
}

} // namespace tovalen::app
