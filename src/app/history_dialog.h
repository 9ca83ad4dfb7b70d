#pragma once
// The history of one keyword on one board: its rank over time (1 at the top) and its search index on a
// second axis, with first seen, last seen, best rank and the number of snapshots beside the chart.

#include <string>

#include <QDialog>
#include <QString>

#include "history/history_store.h"

namespace tovalen::app {

/// A non-modal dialog that deletes itself when closed. Build it from the results of the two history queries;
/// it reads nothing itself. A keyword without history, or a history that could not be read, is one line of
/// text in place of the chart.
class HistoryDialog final : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(const QString& keyword, const QString& boardCaption, const history::HistoryResult& history,
                  const history::SummaryResult& summary, QWidget* parent = nullptr);
};

/// Reads the history of `keyword` on board `boardId` from the file at `historyPath` with a read-only
/// connection of its own and shows it in a HistoryDialog, a child of `parent`. Always shows a dialog: a file
/// that cannot be read is its one line of text.
void ShowKeywordHistory(QWidget* parent, const std::string& historyPath, const QString& keyword, int boardId);

/// The rank label of `rank`: "置顶" for the pinned item (0), else the number.
QString RankLabel(int rank);

} // namespace tovalen::app
