// The entry of tovalen-window.so; the program reaches it through dlsym. The window fetches boards through
// tovalen-fetch.so and shows a keyword's history through tovalen-history.so, each loaded on first use.

#include <string>
#include <type_traits>

#include "app/history_module.h"
#include "app/module_loader.h"
#include "app/program.h"
#include "app/window_module.h"

namespace tovalen::app {

std::string ShowKeywordHistoryThroughModule(QWidget* parent, const std::string& historyPath, const QString& keyword,
                                            int boardId) {
    static const LoadedEntry& loaded = LoadModuleEntryOnce(HistoryModuleFile, HistoryEntryName);
    if (loaded.entry == nullptr)
        return "cannot show the history: " + loaded.reason;
    std::string problem;
    reinterpret_cast<HistoryEntry*>(loaded.entry)(parent, &historyPath, &keyword, boardId, &problem);
    return problem;
}

} // namespace tovalen::app

extern "C" [[noreturn]] __attribute__((visibility("default"))) void
TovalenRunWindow(char* programName, const char* boardUrlPrefix, const char* apiUrlPrefix) {
    using namespace tovalen::app;
    RunProgram(programName, tovalen::boards::SiteAddresses{boardUrlPrefix, apiUrlPrefix},
               WindowServices{FetchBoardThroughModule, ShowKeywordHistoryThroughModule});
}

// The loader calls the entry through this type; a change on one side alone must not compile.
static_assert(std::is_same_v<decltype(TovalenRunWindow), tovalen::app::WindowEntry>);
