#pragma once
// Which inks the text of a list cell is painted in, as seen on a grab of the window: for the window tests,
// which check the cell colours where the user sees them. Needs Qt Gui (header only, so that the support
// library itself does not).

#include <QColor>
#include <QImage>
#include <QRect>

namespace tovalen::testsupport {

struct Inks {
    bool red = false;
    bool green = false;
    bool dark = false;
    bool orange = false;
    friend bool operator==(const Inks&, const Inks&) = default;
};

/// The inks found inside `cell` of `image`, its one-pixel border left aside: red, orange, green, and dark
/// (black or near it, as anti-aliased black text is).
inline Inks InksOf(const QImage& image, const QRect& cell) {
    Inks inks;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                inks.red = true;
            else if (c.red() > 200 && c.green() >= 90 && c.green() <= 180 && c.blue() < 90)
                inks.orange = true;
            else if (c.green() > 70 && c.green() - c.red() > 40 && c.green() - c.blue() > 40)
                inks.green = true;
            else if (c.red() < 110 && c.green() < 110 && c.blue() < 110)
                inks.dark = true;
        }
    }
    return inks;
}

} // namespace tovalen::testsupport
