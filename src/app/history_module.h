#pragma once
// The history dialog lives in a module of its own (tovalen-history.so), with Qt Charts, that the window loads
// the first time a keyword's history is asked for: mapping Qt Charts and its OpenGL libraries would otherwise
// delay the window's first paint. This is the module's one entry point.

#include <string>

class QString;
class QWidget;

namespace tovalen::app {

/// The module's file name, found where the window module is.
inline constexpr const char* HistoryModuleFile = "tovalen-history.so";
/// The name under which the module exports its entry.
inline constexpr const char* HistoryEntryName = "TovalenShowKeywordHistory";

/// Shows the history dialog of `keyword` on board `boardId` as ShowKeywordHistory does, with its result in
/// `problem`. Every object belongs to the caller; the window and the module are built together against the
/// same Qt.
using HistoryEntry = void(QWidget* parent, const std::string* historyPath, const QString* keyword, int boardId,
                          std::string* problem);

/// ShowKeywordHistory through tovalen-history.so, loaded on the first call (UI thread). When the module cannot
/// be loaded nothing is shown and the text says why.
std::string ShowKeywordHistoryThroughModule(QWidget* parent, const std::string& historyPath, const QString& keyword,
                                            int boardId);

} // namespace tovalen::app
