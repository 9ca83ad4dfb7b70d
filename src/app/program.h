#pragma once
// The program from start to end, shared by the shipped executable and a test executable.

#include <functional>
#include <string>

#include "app/window_services.h"
#include "boards/fetch_board.h"
#include "history/history_store.h"

namespace tovalen::app {

class MainWindow;

/// Starts Qt, creates the cell colour registry (released at the end), creates MainWindow, raises its
/// created event, shows it and runs the event loop until it is closed; then ends the process with
/// std::quick_exit, so refreshes still downloading end with it. Command-line arguments are not read.
/// `site` is the real site but in tests; `services` fetch the boards and show the history dialog. `whenShown`, if set,
/// runs once the window is shown (tests use it to reach the window). Refreshes are recorded in the history file at
/// `historyPath`, the user's own by default; an empty path records nothing.
[[noreturn]] void RunProgram(char* programName, boards::SiteAddresses site, WindowServices services,
                             const std::function<void(MainWindow&)>& whenShown = {},
                             const std::string& historyPath = history::DefaultHistoryPath());

} // namespace tovalen::app
