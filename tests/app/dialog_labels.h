#pragma once
// The text of a labelled field of the history dialog, for the tests that open the dialog.

#include <QLabel>
#include <QString>
#include <QWidget>

namespace tovalen::testsupport {

/// The text of the dialog's label named `name`, or "(none)" when it has no such label.
inline QString LabelText(const QWidget& dialog, const QString& name) {
    const auto* label = dialog.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QStringLiteral("(none)");
}

} // namespace tovalen::testsupport
