// The entry of tovalen-history.so; the window reaches it through dlsym.

#include <type_traits>

#include "app/history_dialog.h"
#include "app/history_module.h"

extern "C" __attribute__((visibility("default"))) void TovalenShowKeywordHistory(QWidget* parent,
                                                                                 const std::string* historyPath,
                                                                                 const QString* keyword, int boardId,
                                                                                 std::string* problem) {
    *problem = tovalen::app::ShowKeywordHistory(parent, *historyPath, *keyword, boardId);
}

// The window calls the entry through this type; a change on one side alone must not compile.
static_assert(std::is_same_v<decltype(TovalenShowKeywordHistory), tovalen::app::HistoryEntry>);
