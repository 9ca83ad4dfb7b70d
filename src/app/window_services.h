#pragma once
// What the window hands to code outside it: fetching a board (libcurl, the scrapers, the JSON reader) and the
// history dialog (Qt Charts). The program loads each from a module of its own on first use, so neither is
// mapped before the window's first paint; tests and benchmarks link both in (LinkedWindowServices).

#include <string>

#include "boards/fetch_board.h"

class QString;
class QWidget;

namespace tovalen::app {

struct WindowServices {
    /// Fetches a board as boards::FetchBoard does; called on the refresh worker threads.
    using FetchBoard = boards::BoardOutcome(int boardId, const boards::FetchOptions& options);
    /// Opens the non-modal history dialog of `keyword` on board `boardId`, read from the history file at
    /// `historyPath`, as a child of `parent` (UI thread). Returns an empty text, or why it cannot.
    using ShowKeywordHistory = std::string(QWidget* parent, const std::string& historyPath, const QString& keyword,
                                           int boardId);

    FetchBoard* fetchBoard = nullptr;
    ShowKeywordHistory* showKeywordHistory = nullptr;
};

/// boards::FetchBoard and the history dialog linked into the executable; defined in tovalen_app, which a
/// program that uses it links.
WindowServices LinkedWindowServices();

} // namespace tovalen::app
