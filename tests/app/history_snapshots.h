#pragma once
// Real-time board snapshots to record into a history file, and the text of a labelled field of the history
// dialog, for the tests that open the dialog.

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QLabel>
#include <QString>
#include <QWidget>

#include "history/history_store.h"

namespace tovalen::testsupport {

/// A snapshot of the real-time board taken from today's site at `at` (seconds since 1970) with `entries`.
inline history::Snapshot RealtimeSnapshot(std::int64_t at, std::vector<history::Entry> entries) {
    history::Snapshot snapshot;
    snapshot.boardId = 1;
    snapshot.tab = "realtime";
    snapshot.source = history::Source::TodaySite;
    snapshot.fetchedAt = std::chrono::sys_seconds(std::chrono::seconds(at));
    snapshot.siteUpdateTime = at;
    snapshot.entries = std::move(entries);
    return snapshot;
}

/// A steady, unmarked entry.
inline history::Entry Row(int rank, const char* keyword, std::optional<std::int64_t> index) {
    return {rank, keyword, history::Mark::None, index, history::Trend::Same};
}

/// The text of the dialog's label named `name`, or "(none)" when it has no such label.
inline QString LabelText(const QWidget& dialog, const QString& name) {
    const auto* label = dialog.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QStringLiteral("(none)");
}

} // namespace tovalen::testsupport
